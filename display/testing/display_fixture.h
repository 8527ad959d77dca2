#pragma once
// Test fixture of the display: temporary common, user-data and configuration folders, recorded
// message and input boxes, a fixed clock, a 1280 x 800 work area and a fake map browser, with
// Module1 reset. Tests that need a main window make one with MakeMainForm().
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

#include "fake_page_browser.h"
#include "input_box.h"
#include "library.h"
#include "message_sink.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "test_gui_app.h"

class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TestWait::EnsureGuiApp();
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"common", "data", "config", "program"}) QDir(dir_.path()).mkpath(name);
    qputenv("WANDOREL_COMMON_APPDATA", Path("common").toLocal8Bit());
    qputenv("XDG_DATA_HOME", Path("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Path("config").toLocal8Bit());
    qputenv("WANDOREL_KEY_FILE", Path("config/secret.key").toLocal8Bit());
    messages_ = std::make_shared<RecordingMessageSink>();
    SetMessageSink(messages_);
    inputs_ = std::make_shared<RecordingInputBoxSink>();
    SetInputBoxSink(inputs_);
    Library::SetFatalExitHook([this](int code) { exitCodes_.push_back(code); });
    Module1::ResetShell();

    savedServices_ = Services();
    DisplayServices& s = Services();
    s.nowUtc = [this] { return now_; };
    s.workArea = [this] { return workArea_; };
    s.programFolder = Path("program");
    s.showPopup = [this](QMenu&, QPoint at) { popups_.append(at); };
    s.openUrl = [this](const QUrl& url) { openedUrls_.append(url); };
    s.makeBrowser = [this](QWidget* parent) {
      browser_ = new FakePageBrowser(parent);
      return BrowserParts{browser_, browser_};
    };
  }

  void TearDown() override {
    form_.reset();
    Services() = savedServices_;
    Library::SetFatalExitHook(nullptr);
    SetInputBoxSink(nullptr);
    SetMessageSink(nullptr);
    for (const char* name : {"WANDOREL_COMMON_APPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "WANDOREL_KEY_FILE"})
      qunsetenv(name);
  }

  formMain& MakeMainForm() {
    form_ = std::make_unique<formMain>();
    return *form_;
  }

  QString Path(const QString& name) const { return dir_.path() + "/" + name; }

  QTemporaryDir dir_;
  std::shared_ptr<RecordingMessageSink> messages_;
  std::shared_ptr<RecordingInputBoxSink> inputs_;
  std::vector<int> exitCodes_;
  QDateTime now_ = QDateTime(QDate(2026, 12, 14), QTime(21, 5, 0), Qt::UTC);
  QRect workArea_ = QRect(0, 0, 1280, 800);
  QList<QPoint> popups_;
  QList<QUrl> openedUrls_;
  FakePageBrowser* browser_ = nullptr;  // owned by the main window
  std::unique_ptr<formMain> form_;
  DisplayServices savedServices_;
};
