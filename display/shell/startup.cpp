// The display's life: initialization (one copy only), loading (settings into menus and shared
// state, folders, tables, the first time range, the server link, the map page) and shutdown.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <QUrl>
#include <algorithm>

#include "folders.h"
#include "input_box.h"
#include "library.h"
#include "map/map_startup.h"
#include "message_sink.h"
#include "page_browser.h"
#include "run_error.h"
#include "settings_store.h"
#include "shell/alert_player.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/form_splash.h"
#include "shell/instance_guard.h"
#include "shell/module1.h"
#include "shell/startup_rules.h"
#include "user_values.h"
#include "vb_conversions.h"

namespace {

const QString kTitle = QStringLiteral("wandorel");

// Form_Unload compares such texts with startupFailure_ to avoid showing one error twice, so both
// must be made here.
QString ErrorText(const RunError& e) {
  return QStringLiteral("Error ") + QString::number(e.Number()) + QStringLiteral(": ") + e.Description();
}

// One shutdown step: a failure is shown and the next step runs all the same.
template <typename Step>
void RunStep(Step step) {
  // Shutdown has to reach its last step, so an error ends just the step that raised it. RunError
  // is caught first to show its number.
  try {
    step();
  } catch (const RunError& e) {
    ShowMessage(ErrorText(e), kTitle);
  } catch (const std::exception& e) {
    ShowMessage(QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()), kTitle);
  }
}

// A step that reads and uses the stored value of key: a value that does not convert or does not
// fit names the settings file and the key.
template <typename Step>
auto WithSetting(const char* key, Step step) -> decltype(step()) {
  // The return type follows the step, so it serves steps that give a value and steps that give
  // none. A port stored as "abc" fails as a type mismatch and gains the ending ("Relay Port" in
  // the settings file's path). Other errors pass through unchanged.
  try {
    return step();
  } catch (const RunError& e) {
    if (e.Number() != kErrTypeMismatch && e.Number() != kErrOverflow && e.Number() != kErrIndexOutOfRange) throw;
    throw RunError(e.Number(), e.Description() + QStringLiteral(" (\"%1\" in %2)")
                                                     .arg(QLatin1String(key),
                                                          QDir::toNativeSeparators(Library::SettingsFilePath())));
  }
}

// The marks of an option set from its stored caption; the marked caption goes to the parent.
void MarkStoredCaption(MenuItemArray& items, MenuItem& parent, const QString& prefix, const QString& stored) {
  // Each item's tick is set anew. When no caption equals the stored one, no item stays ticked and
  // the parent keeps its caption.
  for (auto& [index, item] : items.Items()) {
    item->SetChecked(item->Caption() == stored);
    if (item->Checked()) parent.SetCaption(prefix + item->Caption());
  }
}

int CheckedIndex(MenuItemArray& items) {
  for (auto& [index, item] : items.Items())
    if (item->Checked()) return index;
  // No item is ticked, for instance after a stored caption that matched none.
  return -1;
}

// Bias from the system's time zone, or the user's answer in hours when it cannot be read.
int32_t WorkOutUtcBias() {
  if (const std::optional<int> bias = Services().timeZoneBias()) return *bias;
  const QString answer =
      InputBox(QStringLiteral("Enter timezone offset in hours (example shown for Eastern Standard Time):"), kTitle,
               QStringLiteral("5.0"));
  // The bias is in minutes and is what is subtracted from UTC to get local time: the example
  // answer 5.0 gives 5 * 60 = 300.
  return Vb::CLng(Vb::CDbl(answer) * 60);
}

// "<user data>/wandorel/<name>/", created and emptied.
QString PrepareTileFolder(const QString& name) {
  const QString user = Folders::UserAppData();
  // An empty folder name would turn the paths below into ones at the root, and files are deleted
  // there.
  if (user.isEmpty()) throw RunError(kErrPathNotFound, QStringLiteral("Path not found (no user data folder)"));
  // Each level is made before the one below it.
  Library::MakeDir(user);
  Library::MakeDir(user + QStringLiteral("/wandorel"));
  Library::MakeDir(user + QStringLiteral("/wandorel/") + name);
  const QString folder = user + QStringLiteral("/wandorel/") + name + QLatin1Char('/');
  // Tiles of an earlier run are removed, so this run starts with an empty folder.
  Library::DeleteFiles(folder + QLatin1Char('*'));
  return folder;
}

void RefreshDemoZoneFile() {
  const QString folder = Library::GetSpecialFolder(Library::kCommonAppData) + QStringLiteral("/wandorel");
  // The demo file is refreshed in both modes. ZoneFile serves as its path meanwhile, and the last
  // line points it at the ordinary file when demo mode is off, so DemoMode must be set before this
  // runs.
  Module1::ZoneFile = folder + QStringLiteral("/ZoneMenus_Demo.txt");
  // QFile::copy does not overwrite, so the old copy has to go first.
  if (QFile::exists(Module1::ZoneFile) && !QFile::remove(Module1::ZoneFile)) throw RunError(kErrPathFileAccess);
  const QString source = Services().programFolder + QStringLiteral("/ZoneMenus_Demo.txt");
  if (!QFile::exists(source)) throw RunError(kErrFileNotFound);
  if (!QFile::copy(source, Module1::ZoneFile)) throw RunError(kErrPathFileAccess);
  if (!Module1::DemoMode) Module1::ZoneFile = folder + QStringLiteral("/ZoneMenus.txt");
}

// The decimal text of a single-precision value: no fraction when it is whole.
QString SingleText(double value) { return QString::number(static_cast<float>(value), 'g', 7); }

}  // namespace

// False tells the caller not to go on. failedToStart_ then separates a failure from the ordinary
// case of a copy that already runs. A RunError here is shown and start-up continues.
bool formMain::Form_Initialize() {
  Splash().ShowOwnedBy(nullptr);
  try {
    const QString common = Folders::CommonAppData();
    auto guard = std::make_shared<InstanceGuard>(common.isEmpty() ? QString() : common + QStringLiteral("/wandorel"));
    // Without a common folder there is no place for the lock file, so Acquire is not tried and the
    // case counts as failed.
    switch (common.isEmpty() ? InstanceGuard::Result::Failed : guard->Acquire()) {
      case InstanceGuard::Result::AlreadyRunning:
        ShowMessage(QStringLiteral("There is already a copy of Wandorel running; a new one will not be created"),
                    kTitle);
        // Form_Load stores the handle of its window. With none stored, the running copy is not
        // asked to come to the front.
        if (GetUserValue(QStringLiteral("Main Window Handle"), QStringLiteral("0")) != QLatin1String("0"))
          guard->AskRunningCopyToFront();
        formSplashInstance().Unload();
        return false;
      case InstanceGuard::Result::Failed:
        // Mostly a common folder that is read-only, full or not a folder: say which.
        ShowMessage(QStringLiteral("Error 881212: cannot write \"") + InstanceGuard::kName() +
                        QStringLiteral(".lock\" in ") + QDir::toNativeSeparators(
                                                           (common.isEmpty() ? Folders::CommonAppDataPlace() : common) +
                                                           QStringLiteral("/wandorel")),
                    kTitle);
        failedToStart_ = true;
        formSplashInstance().Unload();
        return false;
      case InstanceGuard::Result::Acquired:
        guard->SetOnFrontRequest([this] {
          // Raising a minimized window does not restore it, so that comes first.
          if (isMinimized()) showNormal();
          raise();
          activateWindow();
        });
        // The shared handle keeps the guard alive after this function returns; Form_Unload
        // releases it.
        Module1::MutexHandle = std::move(guard);
        break;
    }
  } catch (const RunError& e) {
    ShowMessage(ErrorText(e), kTitle);
  }
  return true;
}

void formMain::Form_Load() {
  // Loading happens once, and not after an unload. The flag is set before the work, because
  // message boxes below run events that could lead back here.
  if (loaded_ || unloaded_) return;
  loaded_ = true;
  Module1::Trace(QStringLiteral("Starting..."));
  try {
    // Where the relay service and the web site are (settings of this system, not of the user).
    Module1::RelayHost = Library::GetStartup(QStringLiteral("Relay Host"), QStringLiteral("127.0.0.2"));
    Module1::RelayPort = WithSetting(
        "Relay Port", [] { return Vb::CLng(Library::GetStartup(QStringLiteral("Relay Port"), QStringLiteral("2435"))); });
    Module1::WebSite = Library::GetStartup(QStringLiteral("Web Site"), QStringLiteral("127.0.0.1:18780"));
    CreateShellControls();
    CreateDatePickers();
    CreateHotKeys();
    CreateKeyboardHelp();
    // winId creates the native window if there is none yet, so the stored handle is a real one.
    SetUserValue(QStringLiteral("Main Window Handle"), QString::number(static_cast<qulonglong>(winId())));
    formMnu& mnu = Mnu();

    // The window: stored bounds, normal mode, then maximised when it was so at exit.
    const QRect work = Services().workArea();
    // The default for each bound comes from the work area, so a first start fills it.
    const auto placement = [](const char* key, int def) {
      return WithSetting(key, [&] {
        return StartupRules::PlacementValue(Library::GetStartup(QLatin1String(key), QString::number(def)));
      });
    };
    const int left = placement("WindowPos_L", work.left());
    const int top = placement("WindowPos_T", work.top());
    const int width = placement("WindowPos_W", work.width());
    const int height = placement("WindowPos_H", work.height());
    // A damaged file can hold any size up to 2^31: the window stays within the size of the whole
    // desktop (a window on a second screen keeps its size) and the window system's coordinates,
    // so no bound overflows or asks for a giant window.
    constexpr int kMaxCoordinate = 32767;
    const QRect desktop = Services().desktopArea ? Services().desktopArea().united(work) : work;
    // Positions have just an upper limit here, so a window on a screen to the left can keep a
    // negative one. A stored width of 2000000000 on a desktop 3840 wide becomes 3840. The inner
    // max keeps the upper limit from falling below the minimum, which std::clamp does not allow.
    setGeometry(std::min(left, kMaxCoordinate), std::min(top, kMaxCoordinate),
                std::clamp(width, minimumWidth(), std::max(desktop.width(), minimumWidth())),
                std::clamp(height, minimumHeight(), std::max(desktop.height(), minimumHeight())));
    Module1::WindowMode = 0;
    Module1::FullScreen = false;
    // Form_Unload writes "2" for WindowMode 2 and 99 and "0" otherwise. The default "2" makes a
    // first start maximised.
    if (Library::GetStartup(QStringLiteral("WindowState"), QStringLiteral("2")) == QLatin1String("2"))
      pctButton_Maximize_Click();

    mnu.mnuViewFitToMU.SetVisible(false);
    Module1::UnitColors = {0, 128, 32768, 0x800000, 0x400040};

    MarkStoredCaption(mnu.mnuoptionsOnStartupLoadArray, mnu.mnuOptionsOnStartup, QStringLiteral("On Startup: "),
                      Library::GetStartup(QStringLiteral("LoadOnStartup"), QStringLiteral("Load Data Since 3 AM")));
    // The comparison is exact, so the default must carry the "&" of the menu caption.
    MarkStoredCaption(mnu.mnuOptionsOnUpdateArray, mnu.mnuOptionsOnUpdates, QStringLiteral("On Update: "),
                      Library::GetStartup(QStringLiteral("OnUpdate"), QStringLiteral("Auto &Fit")));
    QString mode = Library::GetStartup(QStringLiteral("SSID_List_Mode"), QStringLiteral("Permitted"));
    // Keep is true, so the stored mode is put in force instead of being switched to its opposite.
    HotSpotsChange(mode, true);

    // Alert recipient.
    Module1::MobileProviderIndex = WithSetting("Mobile Provider Index", [] {
      return Vb::CInt(Library::GetStartup(QStringLiteral("Mobile Provider Index"), QStringLiteral("1")));
    });
    Module1::MobileProviderName =
        Library::GetStartup(QStringLiteral("Mobile Provider Name"), QStringLiteral("Your Mobile Provider's Name"));
    Module1::MobileProviderURL =
        Library::GetStartup(QStringLiteral("Mobile Provider URL"), QStringLiteral("Your Mobile Provider's URL"));
    // Item 99 takes its texts from the settings: name N and address U give the caption "N (U)" and
    // the Tag "N~U". This is done before ApplyStoredProvider runs for the same index.
    if (Module1::MobileProviderIndex == 99) {
      MenuItem& custom = mnu.mnuAlertsTextMeProviderArray(99);
      custom.SetCaption(Module1::MobileProviderName + QStringLiteral(" (") + Module1::MobileProviderURL +
                        QLatin1Char(')'));
      custom.SetTag(Module1::MobileProviderName + QLatin1Char('~') + Module1::MobileProviderURL);
      custom.SetVisible(true);
    }
    Module1::CustomProviderName = Library::GetStartup(QStringLiteral("Custom Mobile Provider Name"), QString());
    Module1::CustomProviderURL = Library::GetStartup(QStringLiteral("Custom Mobile Provider URL"), QString());
    mnu.mnuAlertsNOW.SetChecked(WithSetting(
        "ReportNOW", [] { return Vb::CBool(Library::GetStartup(QStringLiteral("ReportNOW"), QStringLiteral("False"))); }));
    WithSetting("Mobile Provider Index", [this] { ApplyStoredProvider(Module1::MobileProviderIndex); });
    Module1::MobilePhoneNumber =
        Library::GetStartup(QStringLiteral("Mobile Phone Number"), QStringLiteral("1235551212"));
    Module1::EmailAddress =
        Library::GetStartup(QStringLiteral("Email Address"), QString::fromLatin1(kNoRecipientAddress));
    Module1::AlertMethod = Library::GetStartup(QStringLiteral("Alert Method"), QString());
    // An empty method passes without a message and leaves the caption alone. Any other unknown
    // text is reported, and start-up goes on.
    if (Module1::AlertMethod == QLatin1String("Email")) {
      mnu.mnuAlertsSendTo.SetCaption(QStringLiteral("&Email Me At: ") + Module1::EmailAddress);
    } else if (Module1::AlertMethod == QLatin1String("Text Message")) {
      mnu.mnuAlertsSendTo.SetCaption(QStringLiteral("&Text Me At: ") + Module1::MobilePhoneNumber + QLatin1Char('@') +
                                     Module1::MobileProviderURL);
    } else if (!Module1::AlertMethod.isEmpty()) {
      ShowMessage(QStringLiteral("Internal error 664201: illegal value for \"AlertMethod\""), kTitle);
    }
    WithSetting("Alert Stale Index", [this] {
      Module1::AlertStaleIndex =
          Vb::CLng(Library::GetStartup(QStringLiteral("Alert Stale Index"), QStringLiteral("2")));
      // The click handler applies the stored index, so start-up and a click by the user take the
      // same path.
      mnuAlertsStaleArray_Click(Module1::AlertStaleIndex);
    });
    WithSetting("Unit Of Measure", [this] {
      // The handler sets the unit, its caption and its tick, and writes the same value back.
      // Inside WithSetting, an index without a menu item names this setting in the error.
      mnuOptionsUOM_Array_Click(Vb::CInt(Library::GetStartup(QStringLiteral("Unit Of Measure"), QStringLiteral("0"))));
    });

    Module1::PortBase = WithSetting(
        "PortBase", [] { return Vb::CLng(Library::GetStartup(QStringLiteral("PortBase"), QStringLiteral("18801"))); });
    mnu.mnuOptionsPortBase.SetCaption(QStringLiteral("Local Port Range Base = ") + QString::number(Module1::PortBase));
    WithSetting("AlertSound", [&] {
      Module1::AlertSound = Vb::CLng(Library::GetStartup(QStringLiteral("AlertSound"), QStringLiteral("4")));
      // The sound file is named by the Tag of the chosen menu item, so an index with no such item
      // fails here and names "AlertSound".
      MMC->SetFileName(Services().programFolder + QStringLiteral("/Alerts/") +
                       mnu.mnuOptionsAlertSoundArray(Module1::AlertSound).Tag() + QStringLiteral(".wav"));
    });
    Module1::AlertEnabled = WithSetting(
        "AlertEnabled", [] { return Vb::CLng(Library::GetStartup(QStringLiteral("AlertEnabled"), QStringLiteral("1"))); });
    UpdateAlertMenus();
    // SaveMUArray chooses between the demo list and the stored one by DemoMode, so the mode and
    // the demo list are in place before the units are loaded.
    Module1::DemoMode = WithSetting(
        "Demo Mode", [] { return Vb::CBool(Library::GetStartup(QStringLiteral("Demo Mode"), QStringLiteral("True"))); });
    mnu.mnuOptionsDemoMode.SetChecked(Module1::DemoMode);
    Module1::DemoMUList = StartupRules::kDemoMUList;

    WithSetting("Mobile Units", [this] { LoadMobileUnits(); });
    WithSetting("SSIDs", [this] { LoadSSIDs(); });
    WithSetting("SecureSSIDs", [this] { LoadSecureSSIDs(); });
    // The local time for the first range, further down, is worked out from this.
    Module1::UtcBias = WorkOutUtcBias();

    Module1::PinkBrush = Module1::ToQColor(0xC0C0FF);
    Module1::RedBrush = Module1::ToQColor(0xFF);
    Module1::StartMap(*this);
    Module1::TilesFolder = PrepareTileFolder(QStringLiteral("Tiles"));
    Module1::TilesZonesFolder = PrepareTileFolder(QStringLiteral("Tiles_Zones"));
    Module1::MUIndex.clear();
    Module1::BuildKeyHelp();

    Module1::TileGeneration = 0;
    Module1::MaxSpeedTable = LongArray2D(1, 3, 0, 0);
    Module1::BlueRingPoints = LongArray2D(1, 2, 0, 0);
    Module1::RedRingPoints = LongArray2D(1, 2, 0, 0);
    // The two belong together: 2^26 / 2^18 = 2^8, so a tile is 256 pixels wide. Changing one alone
    // changes that size.
    Module1::UnitsPerTile = 1 << 26;
    Module1::UnitsPerPixel = 1 << 18;
    Module1::MapZoom = -1;

    // The first time range, in the pickers when they are there.
    QDateTime start = DTP[0] ? DTP[0]->dateTime() : Module1::StartDate;
    QDateTime end = DTP[1] ? DTP[1]->dateTime() : Module1::EndDate;
    // With a bias of 300 minutes, 17:00 UTC becomes 12:00 local time.
    const QDateTime nowLocal = Services().nowUtc().addSecs(-60LL * Module1::UtcBias);
    // The range follows the ticked start-up option; the index is -1 when none is ticked.
    StartupRules::FirstTimeRange(CheckedIndex(mnu.mnuoptionsOnStartupLoadArray), nowLocal, start, end);
    if (DTP[0]) SetPickerValue(0, start);
    if (DTP[1]) SetPickerValue(1, end);
    Splash().ShowOwnedBy(this);
    // The shared dates are set before the server link is opened below.
    Module1::StartDate = start;
    Module1::EndDate = end;

    EnumerateMUs();
    // Item 0 is not a unit, so a count of 1 means none is defined and a count of 2 means exactly
    // one. In both cases without an enabled unit the editor opens, and this function does not
    // connect to the server.
    if (mnu.mnuOptionsMUArray.Count() <= 1) {
      ShowMessage(QStringLiteral("Warning: no mobile unit(s) defined"), kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
      mnuOptionsMUEdit_Click();
    } else if (Module1::MUCount == 0) {
      ShowMessage(mnu.mnuOptionsMUArray.Count() == 2
                      ? QStringLiteral("Note: the mobile unit is not enabled")
                      : QStringLiteral("Note: none of the defined mobile units are enabled"),
                  kTitle, MsgButtons::Ok, MsgIcon::Information);
      mnuOptionsMUEdit_Click();
    } else {
      Module1::HomeServerIP.clear();
      ConnectServerLink();
    }

    show();
    Splash().ShowAboveOwner();  // the check list stays in sight until the page is ready
    Module1::AlertPersist = false;
    // The height left above the time line is kept from going below 0 in a very low window.
    WB->setGeometry(0, 0, this->width() + 18, std::max(this->height() - frameTimeLine->height(), 0));
    Module1::PageFitReady = false;
    WBPage->Navigate(QStringLiteral("about:blank"));
    WBPage->Navigate(QUrl::fromLocalFile(Services().programFolder + QStringLiteral("/blank_blue.html")).toString());
    // The page is told the size to draw in. A window 1282 wide makes WB 1300 wide and gives
    // X=1279.
    WBPage->Navigate(QStringLiteral("http://") + Module1::WebSite + QStringLiteral("/fullscreen/index.php?X=") +
                     SingleText(WB->width() - 21) + QStringLiteral("&Y=") + SingleText(WB->height() - 5));
    StartupRules::BuildDrawingTables();

    for (auto& [index, item] : mnu.mnuOptionsMUArray.Items()) {
      if (index >= 1 && item->Checked()) {
        // The first character of the Tag is the enabled mark, as in SaveMUArray, so the identifier
        // is the 12 characters after it. The first ticked unit wins; with none ticked, FirstMUID
        // is not changed here.
        Module1::FirstMUID = item->Tag().mid(1, 12);
        break;
      }
    }
    RefreshDemoZoneFile();
    DTP_LostFocus(0);
    DTP_LostFocus(1);
  } catch (const RunError& e) {
    StartupFailed(e);
  }
}

void formMain::StartupFailed(const RunError& error) {
  // The flag and the text are set before UnloadMain, because Form_Unload compares its own error
  // with startupFailure_.
  failedToStart_ = true;
  startupFailure_ = ErrorText(error);
  ShowMessage(startupFailure_, kTitle);
  UnloadMain();
}

void formMain::EndAfterFatalError(int exitCode) {
  if (!endingOnFatalError_) {  // a fatal error during this shutdown goes straight to the end
    endingOnFatalError_ = true;
    UnloadMain();
    // The other windows are deleted while Qt still works. The event loop does not run again, so
    // the deferred deletions are carried out at once. This window is left out, since its own
    // method is running.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != this) window->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Nothing of the program may run on: no exit handlers, no static windows destroyed late.
  std::fflush(nullptr);
  // _Exit does not flush the standard streams, hence the flush before it.
  std::_Exit(exitCode);
}

void formMain::UnloadMain() {
  // Exit, the close button, a signal and a failed start all come here, and Form_Unload can run
  // events that lead back. The flag is set first, so the shutdown runs once.
  if (unloaded_) return;
  unloaded_ = true;
  Form_Unload();
  hide();
  if (Services().quit) Services().quit();
}

void formMain::closeEvent(QCloseEvent* event) {
  UnloadMain();
  event->accept();
}

void formMain::mnuExit_Click() { UnloadMain(); }
void formMain::pctButton_Exit_Click() { UnloadMain(); }

void formMain::Form_Unload() {
  // After a fatal error the settings are left alone; a failed start-up's error is not shown twice.
  if (!endingOnFatalError_) {
    try {
      Library::SaveStartup(QStringLiteral("WindowState"), Module1::WindowMode == 2 || Module1::WindowMode == 99
                                                              ? QStringLiteral("2")
                                                              : QStringLiteral("0"));
    } catch (const RunError& e) {
      if (ErrorText(e) != startupFailure_) ShowMessage(ErrorText(e), kTitle);
    }
  }
  // Set before the steps below, so that work still waiting can see it: a wait for the service
  // wrapper ends at its next poll.
  Module1::Closing = true;
  RunStep([] {
    Module1::Graphics.reset();
    Module1::TileBitmap.reset();
    Module1::Gdip.reset();
  });
  RunStep([this] {
    if (MMC) MMC->Command(QStringLiteral("Close"));
  });
  RunStep([] { Module1::HideBox(); });
  RunStep([this] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      // Timers are stopped in this window as well, so that none fires into parts already taken
      // down. This window is not closed here; UnloadMain hides it afterwards.
      for (QTimer* timer : window->findChildren<QTimer*>()) timer->stop();
      if (window != this && window->isVisible() && !window->inherits("QMenu")) window->close();
    }
  });
  RunStep([] { formMnuInstance().Unload(); });
  RunStep([] { formSplashInstance().Unload(); });
  RunStep([] {
    // There is no guard when start-up did not get the lock.
    if (!Module1::MutexHandle) return;
    if (!Module1::MutexHandle->Release())
      ShowMessage(QStringLiteral("Mutex Release Error: 288\r\nhMutex = ") +
                      QString::number(reinterpret_cast<quintptr>(Module1::MutexHandle.get())),
                  kTitle);
    // The handle is given up even when the release failed and was reported.
    Module1::MutexHandle.reset();
  });
  RunStep([this] { CloseServerLink(); });
  RunStep([this] {
    if (WBPage) WBPage->Stop();
  });
}

void formMain::PageStartupStep(int n) {
  // Steps 1 to 17 tick the check list and 99 ends it; other numbers are ignored. Events run after
  // each tick, so that it is painted before the next step.
  if (n >= 1 && n <= 17) {
    Splash().Tick(n);
    if (n == 1) Module1::PageLoaded = true;
    QCoreApplication::processEvents();
  } else if (n == 99) {
    // The pause leaves the finished check list in view before it is hidden.
    Library::Wait(500);
    Splash().hide();
    QCoreApplication::processEvents();
    LoadZones();
    // The callback is optional and comes last, after the zones are loaded.
    if (onStartupFinished) onStartupFinished();
  }
}
