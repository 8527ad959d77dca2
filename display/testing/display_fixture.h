#pragma once
// Test fixture of the display: temporary common, user-data and configuration folders, recorded
// message and input boxes, a fixed clock, a 1280 x 800 work area, a fake map browser, a
// recording alert player, a fixed time-zone bias, and Module1 reset. Tests that need a main
// window make one with MakeMainForm(), or start one as the program does with StartMainForm().
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "fake_page_browser.h"
#include "input_box.h"
#include "library.h"
#include "map/zones/module1_zones.h"
#include "message_sink.h"
#include "run_error.h"
#include "settings_store.h"
#include "shell/alert_player.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/form_splash.h"
#include "shell/module1.h"
#include "test_gui_app.h"

class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TestWait::EnsureGuiApp();
    ASSERT_TRUE(dir_.isValid());
    // Tests of tables run SetUp again for each row.
    quits_ = 0;
    startedForm_ = false;
    timeZoneBias_ = 0;
    popups_.clear();
    modals_.clear();
    openedUrls_.clear();
    exitCodes_.clear();
    // Settings left by an earlier row would otherwise carry over into the next.
    QFile::remove(Path("common/wandorel/Registry.txt"));
    for (const char* name : {"common", "data", "config", "program"}) QDir(dir_.path()).mkpath(name);
    // Set before InitSettings, so that the settings are opened with the test's folders already in
    // place.
    qputenv("WANDOREL_COMMON_APPDATA", Path("common").toLocal8Bit());
    qputenv("XDG_DATA_HOME", Path("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Path("config").toLocal8Bit());
    qputenv("XDG_STATE_HOME", Path("state").toLocal8Bit());
    qputenv("WANDOREL_KEY_FILE", Path("config/secret.key").toLocal8Bit());
    Library::InitSettings(SettingsStore::Variant::Display);
    messages_ = std::make_shared<RecordingMessageSink>();
    SetMessageSink(messages_);
    inputs_ = std::make_shared<RecordingInputBoxSink>();
    SetInputBoxSink(inputs_);
    // Records the exit code, so a test can check for a fatal exit.
    Library::SetFatalExitHook([this](int code) { exitCodes_.push_back(code); });
    Module1::ResetShell();
    Module1::ResetZones();
    for (const char* file : {"ZoneMenus_Demo.txt", "blank_blue.html"})
      QFile::copy(QCoreApplication::applicationDirPath() + "/" + file, Path("program/") + file);

    // Taken before the first replacement, since TearDown restores this copy. The lambdas below
    // capture this and must not be called once the fixture is gone.
    savedServices_ = Services();
    DisplayServices& s = Services();
    s.nowUtc = [this] { return now_; };
    s.workArea = [this] { return workArea_; };
    s.desktopArea = [this] { return desktopArea_.isNull() ? workArea_ : desktopArea_; };
    s.programFolder = Path("program");
    // Only the position is recorded and no menu opens, so the test does not wait for a choice;
    // showModal likewise returns at once.
    s.showPopup = [this](QMenu&, QPoint at) { popups_.append(at); };
    s.showModal = [this](QWidget& window) { modals_.append(&window); };
    s.openUrl = [this](const QUrl& url) {
      openedUrls_.append(url);
      return true;
    };
    s.makeBrowser = [this](QWidget* parent) {
      // One object serves as both widget and page browser. The parent owns it, and browser_ only
      // points to it.
      browser_ = new FakePageBrowser(parent);
      return BrowserParts{browser_, browser_};
    };
    s.makeAlertPlayer = [this] {
      player_ = std::make_shared<RecordingAlertPlayer>();
      return player_;
    };
    s.timeZoneBias = [this] { return timeZoneBias_; };
    s.quit = [this] { ++quits_; };
  }

  void TearDown() override {
    // Only a form that went through StartMainForm is unloaded, and not twice if the test has
    // already done so.
    if (form_ && !form_->Unloaded() && startedForm_) form_->UnloadMain();
    form_.reset();
    formMnuInstance().Unload();
    formSplashInstance().Unload();
    // No event loop runs here, so objects handed to deleteLater are deleted by this call, while
    // the replaced services are still in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Module1::ResetShell();
    Services() = savedServices_;
    Library::SetFatalExitHook(nullptr);
    SetInputBoxSink(nullptr);
    SetMessageSink(nullptr);
    for (const char* name :
         {"WANDOREL_COMMON_APPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "WANDOREL_KEY_FILE"})
      qunsetenv(name);
  }

  // The new window is constructed before an earlier one is destroyed, so both exist for a moment.
  // The reference holds until the next call or TearDown.
  formMain& MakeMainForm() {
    form_ = std::make_unique<formMain>();
    return *form_;
  }

  // Initialization and loading, as the program runs them.
  formMain& StartMainForm() {
    formMain& form = MakeMainForm();
    startedForm_ = true;
    // Loading is skipped when initialization returns false; the form is still returned for the
    // test to examine.
    if (form.Form_Initialize()) form.Form_Load();
    return form;
  }

  // Writes "Registry.txt" with these display settings before the program starts.
  void WriteSettings(const QList<QPair<QString, QString>>& values) {
    QDir().mkpath(Path("common/wandorel"));
    QFile file(Path("common/wandorel/Registry.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const auto& [key, value] : values)
      file.write(QStringLiteral("\"wandorel browser~Startup~%1\",\"%2\"\r\n").arg(key, value).toUtf8());
  }

  QByteArray SettingsBytes() const {
    QFile file(Path("common/wandorel/Registry.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A display setting as the file holds it now (nullopt when absent).
  std::optional<QString> StoredSetting(const QString& key) const {
    // The needle ends with the value's opening quote, and the value runs to the next quote. For a
    // line ending in ~Zoom","7" the key Zoom gives 7; a value that itself holds a quote is cut
    // there.
    const QByteArray needle = QStringLiteral("\"wandorel browser~Startup~%1\",\"").arg(key).toUtf8();
    const QByteArray bytes = SettingsBytes();
    const qsizetype at = bytes.indexOf(needle);
    if (at < 0) return std::nullopt;
    const qsizetype from = at + needle.size();
    return QString::fromUtf8(bytes.mid(from, bytes.indexOf('"', from) - from));
  }

  QStringList MessageTexts() const {
    QStringList texts;
    for (const MessageRequest& m : messages_->shown) texts.append(m.text);
    return texts;
  }

  QString Path(const QString& name) const { return dir_.path() + "/" + name; }

  // Declared first and so destroyed last: the folder is removed only after the other members are
  // gone.
  QTemporaryDir dir_;
  std::shared_ptr<RecordingMessageSink> messages_;
  std::shared_ptr<RecordingInputBoxSink> inputs_;
  std::vector<int> exitCodes_;
  // Read anew at each call of nowUtc, so a test moves the clock by assigning to it.
  QDateTime now_ = QDateTime(QDate(2026, 12, 14), QTime(21, 5, 0), Qt::UTC);
  QRect workArea_ = QRect(0, 0, 1280, 800);
  QRect desktopArea_;  // the work area when null: one screen
  std::optional<int> timeZoneBias_ = 0;
  QList<QPoint> popups_;
  // Addresses only: an entry does not keep its window alive.
  QList<QWidget*> modals_;
  QList<QUrl> openedUrls_;
  int quits_ = 0;
  FakePageBrowser* browser_ = nullptr;  // owned by the main window
  std::shared_ptr<RecordingAlertPlayer> player_;
  std::unique_ptr<formMain> form_;
  bool startedForm_ = false;
  DisplayServices savedServices_;
};
