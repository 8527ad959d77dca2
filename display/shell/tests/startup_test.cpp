/*
 * Starts the whole display against prepared settings and checks the state it reaches: globals,
 * menu captions, window geometry, loaded pages, files, and the guard that allows one running copy.
 * WriteSettings() and changes to the fixture's fields must come before StartMainForm(), which
 * reads them on its way. A failed start has to show one message, unload the form and free the
 * guard just as an ordinary exit does. Tests with a table of starts call TearDown() and SetUp()
 * for each row, since Module1's state is global. The StartupRules tests need no form and check the
 * calculations by themselves.
 */
#include <signal.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "data/link/link_formats.h"
#include "display_fixture.h"
#include "run_error.h"
#include "shell/alerts/module1_alerts.h"
#include "shell/form_splash.h"
#include "shell/instance_guard.h"
#include "shell/shutdown_on_signal.h"
#include "shell/startup_rules.h"
#include "test_wait.h"
#include "user_values.h"

namespace {

// Goes through the items that exist rather than from LBound to UBound, as a gap in the indexes
// would throw.
int CheckedCount(MenuItemArray& items) {
  int n = 0;
  for (auto& [index, item] : items.Items()) n += item->Checked();
  return n;
}

class StartupTest : public DisplayFixture {
 protected:
  // The guard of a finished run is free again: another copy could start.
  bool GuardIsFree() {
    // A second guard on the same folder plays the other copy. It is local, so the probe lasts no
    // longer than this call.
    InstanceGuard other(Path("common/wandorel"));
    return other.Acquire() == InstanceGuard::Result::Acquired;
  }
};

TEST_F(StartupTest, EmptySettingsStartInDemoModeMaximisedWithTheLinkStarted) {
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  formMnu& mnu = Mnu();
  EXPECT_TRUE(messages_->shown.isEmpty()) << MessageTexts().join("\n").toStdString();

  EXPECT_TRUE(Module1::DemoMode);
  EXPECT_TRUE(mnu.mnuOptionsDemoMode.Checked());
  // The demo list fills items 1 to 9 with the first four enabled. Item 0 is the text for an empty
  // list and is hidden as soon as there are units.
  ASSERT_EQ(mnu.mnuOptionsMUArray.UBound(), 9);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(mnu.mnuOptionsMUArray(k).Checked(), k <= 4) << k;
  EXPECT_FALSE(mnu.mnuOptionsMUArray(0).Visible());
  EXPECT_EQ(mnu.mnuOptionsMUArray(1).Caption(), "000000000001 - Delivery Route");
  // The request list is the letter "D" followed by the 12-digit ids of the enabled units without
  // separators, so four units give 1 + 4 * 12 = 49 characters.
  EXPECT_EQ(Module1::IDList, "D000000000001000000000002000000000003000000000004");
  EXPECT_EQ(Module1::FirstMUID, "000000000001");
  EXPECT_TRUE(mnu.mnuViewFitToMU.Visible());  // more than one enabled unit

  // Mode 2 is the maximised window, which fills the work area exactly. The exit below stores the
  // same number as WindowState.
  EXPECT_EQ(Module1::WindowMode, 2);
  EXPECT_EQ(form.geometry(), workArea_);
  EXPECT_TRUE(mnu.mnuoptionsOnStartupLoadArray(2).Checked());
  EXPECT_EQ(mnu.mnuOptionsOnStartup.Caption(), "On Startup: Load Data Since 3 AM");
  EXPECT_TRUE(mnu.mnuOptionsOnUpdateArray(1).Checked());
  EXPECT_EQ(mnu.mnuOptionsOnUpdates.Caption(), "On Update: Auto &Fit");
  EXPECT_EQ(mnu.mnuAlertsSendTo.Caption(), "Alerts to: (unconfigured)");
  EXPECT_EQ(mnu.mnuOptionsHotSpots.Caption(), "Mobile Unit Permitted Hotspots List");
  EXPECT_EQ(mnu.mnuOptionsPortBase.Caption(), "Local Port Range Base = 18801");
  EXPECT_EQ(mnu.mnuAlertsStale.Caption(), "Data is Stale After: 4 Hours");
  EXPECT_EQ(mnu.mnuOptionsUOM.Caption(), "Unit of Measure: Miles");
  EXPECT_EQ(Module1::EmailAddress, kNoRecipientAddress);
  EXPECT_EQ(player_->FileName(), Path("program/Alerts/Ding.wav"));
  EXPECT_FALSE(mnu.mnuPopupZoneFinish.Visible());
  // The table runs from 0 to 1024, so entry 512 is the equator, where the cosine is 1.
  EXPECT_EQ(Module1::CosLat[512], 1.0);
  EXPECT_EQ(Module1::MarkerPattern.size(), 76u);

  // 21:05 UTC with no bias: since 3 AM today.
  EXPECT_EQ(Module1::StartDate, QDateTime(QDate(2026, 12, 14), QTime(3, 0), Qt::UTC));
  EXPECT_EQ(Module1::EndDate, QDateTime(QDate(2026, 12, 15), QTime(3, 0), Qt::UTC));

  // The order matters: an empty page, then the local blue page, and the map page from the local
  // server last.
  ASSERT_EQ(browser_->navigations.size(), 3);
  EXPECT_EQ(browser_->navigations[0], "about:blank");
  EXPECT_TRUE(browser_->navigations[1].endsWith("/program/blank_blue.html"));
  EXPECT_EQ(browser_->navigations[2], "http://127.0.0.1:18780/fullscreen/index.php?X=1277&Y=691");

  EXPECT_EQ(Module1::ZoneFile, Path("common/wandorel/ZoneMenus_Demo.txt"));
  EXPECT_TRUE(QFile::exists(Module1::ZoneFile));
  EXPECT_TRUE(QDir(Path("data/wandorel/Tiles")).exists());
  EXPECT_TRUE(QDir(Path("data/wandorel/Tiles_Zones")).exists());
  // The running copy publishes its window handle as a decimal user value; "0" would come back if
  // none had been written.
  EXPECT_EQ(GetUserValue("Main Window Handle", "0"), QString::number(form.winId()));
  // The demo units live in memory only. Their names must not reach the settings file, where they
  // would mix with the real list.
  EXPECT_FALSE(SettingsBytes().contains("Delivery Route"));
  // The guard is held for as long as the display runs and becomes free only through the exit, as
  // the last check of this test shows.
  EXPECT_FALSE(GuardIsFree());

  form.mnuExit_Click();
  EXPECT_TRUE(form.Unloaded());
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(StoredSetting("WindowState"), "2");
  EXPECT_TRUE(Module1::Closing);
  EXPECT_TRUE(player_->commands.contains("Close"));
  EXPECT_EQ(browser_->stops, 1);
  // The exit also unloads the menu form, so the captions and marks have to be checked before it.
  EXPECT_FALSE(formMnuInstance().IsLoaded());
  EXPECT_TRUE(GuardIsFree());
}

TEST_F(StartupTest, NormalModeUsesStoredBoundsAndTheRealZoneFile) {
  WriteSettings({{"Demo Mode", "False"},
                 {"WindowState", "0"},
                 {"WindowPos_L", "-120"},
                 {"WindowPos_T", "15.7"},
                 {"WindowPos_W", "700"},
                 {"WindowPos_H", "100"},
                 {"Mobile Units", "X000000000001Delivery Route~-000000000005To Philly Airport~"},
                 {"LoadOnStartup", "load data since 3 am"}});
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  // A left edge of -120 becomes 0 and a top of 15.7 is cut to 15, while the width of 700 is kept
  // as stored.
  EXPECT_EQ(form.geometry(), QRect(0, 15, 700, 200));  // the smallest height
  EXPECT_EQ(Module1::WindowMode, 0);
  EXPECT_EQ(Module1::ZoneFile, Path("common/wandorel/ZoneMenus.txt"));
  // The demo zone file is put in place in normal mode too, though the display works with the real
  // one.
  EXPECT_TRUE(QFile::exists(Path("common/wandorel/ZoneMenus_Demo.txt")));
  EXPECT_EQ(Module1::IDList, "D000000000001");
  // The stored text differs from the item's caption in case alone, which is enough to leave the
  // caption without a choice and the items without a mark.
  EXPECT_EQ(Mnu().mnuOptionsOnStartup.Caption(), "On Startup");  // no exact match
  EXPECT_EQ(CheckedCount(Mnu().mnuoptionsOnStartupLoadArray), 0);
  EXPECT_EQ(browser_->navigations.size(), 3u);
  form.mnuExit_Click();
  EXPECT_EQ(StoredSetting("WindowState"), "0");
}

// Bounds from a damaged file, up to 2^31: the window keeps within the work area's size and the
// window system's coordinates.
TEST_F(StartupTest, StoredBoundsBeyondReachAreHeldIn) {
  WriteSettings({{"Demo Mode", "False"},
                 {"WindowState", "0"},
                 {"WindowPos_L", "2147483000"},
                 {"WindowPos_T", "2147483647"},
                 {"WindowPos_W", "2147483647"},
                 {"WindowPos_H", "99999"}});
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  // Left and top stop at 32767, the largest signed 16-bit number, and the size is cut to the work
  // area's 1280 by 800.
  EXPECT_EQ(form.geometry(), QRect(32767, 32767, 1280, 800));
}

// Two screens side by side: a window on the second one is as big as it was, and the shutdown
// stops every timer of the program's windows.
TEST_F(StartupTest, AWindowOnASecondScreenKeepsItsSizeAndTheShutdownStopsEveryTimer) {
  // The desktop is 3200 wide here. The stored width of 1600 is more than the first screen's 1280,
  // so limiting it to one screen would shrink the window.
  desktopArea_ = QRect(0, 0, 1280 + 1920, 1200);
  WriteSettings({{"WindowState", "0"},
                 {"WindowPos_L", "1400"},
                 {"WindowPos_T", "10"},
                 {"WindowPos_W", "1600"},
                 {"WindowPos_H", "1000"}});
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  EXPECT_EQ(form.size(), QSize(1600, 1000));
  EXPECT_EQ(StoredSetting("WindowPos_W"), "1600");
  EXPECT_EQ(StoredSetting("WindowPos_H"), "1000");

  // A persistent alert keeps a timer of its own running, which gives the shutdown a second active
  // timer to stop beside the hot keys' one.
  Module1::AlertEnabled = AlertTags::kPersistent;
  form.Alert();
  // Names each running timer by the class of its parent, so a failure tells which part left it on.
  // The parent is never null, because findChildren returns only descendants of the form.
  const auto active = [&] {
    QStringList names;
    for (QTimer* t : form.findChildren<QTimer*>())
      if (t->isActive()) names << t->parent()->metaObject()->className();
    return names;
  };
  EXPECT_TRUE(active().contains("HotKeysState"));
  EXPECT_TRUE(active().contains("AlertSignal"));
  form.mnuExit_Click();
  // The form object still exists after the exit, so its timers are not stopped by destruction; the
  // shutdown has to do it.
  EXPECT_EQ(active(), QStringList{});
}

TEST_F(StartupTest, FailuresEndTheStartupAndFinishTheShutdown) {
  // One failing start per row. The fields with defaults describe damage beyond a wrong value, and
  // most rows leave them out.
  struct Row {
    const char* name;
    QList<QPair<QString, QString>> settings;
    QString message;
    bool noDemoZones = false;
    bool askTimeZone = false;
    std::optional<QString> timeZoneAnswer;
    bool settingsUnreadable = false;  // a folder in the settings file's place
    QByteArray damage;                // lines after the settings
    bool unreadableLine = false;      // the file is left as it is, without the window's state
  };
  // A value's message names the file and the key.
  const QString settingsFile = Path("common/wandorel/Registry.txt");
  // Errors in a stored value carry this ending so that the user can find the entry. The rows for
  // the zone file and the time zone go without it, as no stored value is to blame there.
  const auto in = [this](const char* key) {
    return QStringLiteral(" (\"%1\" in %2)").arg(key, Path("common/wandorel/Registry.txt"));
  };
  const QList<Row> rows = {
      {"window value",
       {{"WindowPos_W", "wide"}},
       "Error 13: Type mismatch" + in("WindowPos_W"),
       false,
       false,
       std::nullopt},
      {"alert sound",
       {{"AlertSound", "9"}},
       "Error 9: Subscript out of range" + in("AlertSound"),
       false,
       false,
       std::nullopt},
      {"unit of measure",
       {{"Unit Of Measure", "2"}},
       "Error 9: Subscript out of range" + in("Unit Of Measure"),
       false,
       false,
       std::nullopt},
      {"hotspots",
       {{"SSIDs", "07default0xwireless"}},
       "Error 13: Type mismatch (list length)" + in("SSIDs"),
       false,
       false,
       std::nullopt},
      {"demo zones", {}, "Error 53: File not found", true, false, std::nullopt},
      {"time zone cancelled", {}, "Error 13: Type mismatch", false, true, std::nullopt},
      {"time zone abc", {}, "Error 13: Type mismatch", false, true, QString("abc")},
      {"line cut short",
       {{"WindowPos_W", "800"}},
       "Error 62: Input past end of file (line 2 of " + settingsFile + ")",
       false,
       false,
       std::nullopt,
       false,
       "\"wandorel browser~Startup~PortBase\r\n",
       true},
      {"key twice",
       {{"AlertSound", "4"}, {"AlertSound", "4"}},
       "Error 457: This key is already associated with an element of this collection "
       "(\"wandorel browser~Startup~AlertSound\" on line 2 of " +
           settingsFile + ")",
       false,
       false,
       std::nullopt,
       false,
       {},
       true},
      // Last: the folder stays in the file's place.
      {"settings file",
       {},
       "Error 75: Path/File access error (" + settingsFile + ")",
       false,
       false,
       std::nullopt,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The framework has already run SetUp() once and will run TearDown() after the test, so
    // tearing down first and setting up again keeps the calls paired.
    TearDown();
    SetUp();
    WriteSettings(row.settings);
    if (!row.damage.isEmpty()) {
      QFile file(settingsFile);
      ASSERT_TRUE(file.open(QIODevice::Append));
      file.write(row.damage);
    }
    if (row.noDemoZones) QFile::remove(Path("program/ZoneMenus_Demo.txt"));
    // The file has to go first, because a folder cannot be created under a name that a file holds.
    // Opening the folder as a file then fails.
    if (row.settingsUnreadable) {
      QFile::remove(Path("common/wandorel/Registry.txt"));
      QDir().mkpath(Path("common/wandorel/Registry.txt"));
    }
    if (row.askTimeZone) {
      // Without a bias from the system the start asks for one. Cancelling, like "abc", ends in a
      // type mismatch.
      timeZoneBias_ = std::nullopt;
      inputs_->answers = {row.timeZoneAnswer};
    }
    formMain& form = StartMainForm();
    // The whole list is compared, so a second message from the shutdown that follows the failure
    // would also fail the row.
    EXPECT_EQ(MessageTexts(), QStringList{row.message});
    EXPECT_TRUE(form.FailedToStart());
    EXPECT_TRUE(form.Unloaded());
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(Module1::Closing);
    // A failed start still saves the window state on its way out, except where the settings file
    // itself could not be read; then there is nothing it could be saved into.
    EXPECT_EQ(StoredSetting("WindowState").has_value(), !row.settingsUnreadable && !row.unreadableLine);
    EXPECT_TRUE(GuardIsFree());
  }
}

TEST_F(StartupTest, AGuardThatCannotBeMadeEndsTheProgram) {
  // An ordinary file stands where the common folder should be, so no folder can be made below it
  // and the lock file has no place.
  QFile blocker(Path("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  qputenv("WANDOREL_COMMON_APPDATA", Path("not-a-folder").toLocal8Bit());
  formMain& form = MakeMainForm();
  // Calls the first start step directly, because the guard is taken there and a false result means
  // that the start goes no further.
  EXPECT_FALSE(form.Form_Initialize());
  EXPECT_EQ(MessageTexts(),
            QStringList{"Error 881212: cannot write \"Wandorel Browser.lock\" in " + Path("not-a-folder/wandorel")});
  EXPECT_TRUE(form.FailedToStart());
}

TEST_F(StartupTest, TimeZoneAnswerGivesTheBiasInMinutes) {
  timeZoneBias_ = std::nullopt;
  inputs_->answers = {QString("-3.5")};
  StartMainForm();
  ASSERT_EQ(inputs_->asked.size(), 1);
  EXPECT_EQ(inputs_->asked[0].prompt, "Enter timezone offset in hours (example shown for Eastern Standard Time):");
  EXPECT_EQ(inputs_->asked[0].defaultText, "5.0");
  // The bias counts minutes west of UTC, as the 5.0 offered for Eastern Standard Time shows. So
  // -3.5 hours is -3.5 * 60 = -210, a place east of Greenwich.
  EXPECT_EQ(Module1::UtcBias, -210);
}

// Winter in Dublin is a negative shift from its declared standard time: the bias read from the
// system must still be the offset in force, or "since 3 AM" asks the server for 02:00 UTC.
TEST_F(StartupTest, SinceThreeAmAsksForThreeUtcInADublinWinter) {
  // The optional keeps an unset variable apart from an empty one, so that the end of the test can
  // put back exactly what was there.
  const std::optional<QByteArray> savedTz =
      qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
  qputenv("TZ", "Europe/Dublin");
  // The C library keeps its own copy of the zone rules and has to be told to read TZ again, here
  // and after the variable is restored.
  tzset();
  Services().timeZoneBias = savedServices_.timeZoneBias;  // the system's, at the fixture's clock
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  EXPECT_EQ(Module1::UtcBias, 0);
  EXPECT_EQ(Module1::StartDate, QDateTime(QDate(2026, 12, 14), QTime(3, 0), Qt::UTC));
  // With a bias of 0 the local and the UTC time agree, so the request carries 3:00:00 AM. A bias
  // of -60 would move it to 2:00:00 AM.
  EXPECT_EQ(LinkFormats::DisplayRequest({"000000000001"}, Module1::StartDate, Module1::EndDate, Module1::UtcBias),
            "000000000001~12/14/2026 3:00:00 AM~12/15/2026 3:00:00 AM~~");
  savedTz ? qputenv("TZ", *savedTz) : qunsetenv("TZ");
  tzset();
}

TEST_F(StartupTest, UnitListMessagesOpenTheEditorAndStartNoLink) {
  struct Row {
    QString units;
    QString message;
    MsgIcon icon;
  };
  // The wording depends on how many units are defined: none is a warning, while one or several
  // disabled units are only a note, each with its own text.
  const QList<Row> rows = {
      {"", "Warning: no mobile unit(s) defined", MsgIcon::Exclamation},
      {"-000000000005To Philly Airport~", "Note: the mobile unit is not enabled", MsgIcon::Information},
      {"-000000000005A~-000000000006B~-000000000007C~", "Note: none of the defined mobile units are enabled",
       MsgIcon::Information},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message.toStdString());
    TearDown();
    SetUp();
    // Demo mode has to be off, as the display would otherwise use its built-in units and never
    // look at this list.
    WriteSettings({{"Demo Mode", "False"}, {"Mobile Units", row.units}});
    formMain& form = StartMainForm();
    ASSERT_EQ(messages_->shown.size(), 1);
    EXPECT_EQ(messages_->shown[0].text, row.message);
    EXPECT_EQ(messages_->shown[0].icon, row.icon);
    EXPECT_FALSE(form.Unloaded());
    EXPECT_EQ(Module1::MUCount, 0);
    EXPECT_EQ(browser_->navigations.size(), 3u);  // the map page still loads
  }
}

TEST_F(StartupTest, UnknownAlertMethodIsReportedAndTheStartGoesOn) {
  // Unlike a wrong number in the settings, an unknown method is only reported, and the form stays
  // loaded.
  WriteSettings({{"Alert Method", "Pigeon"}});
  formMain& form = StartMainForm();
  EXPECT_EQ(MessageTexts(), QStringList{"Internal error 664201: illegal value for \"AlertMethod\""});
  EXPECT_FALSE(form.Unloaded());
}

TEST_F(StartupTest, StoredRecipientAndCarrierAreShownWithoutSaving) {
  WriteSettings({{"Alert Method", "Text Message"},
                 {"Mobile Provider Index", "99"},
                 {"Mobile Provider Name", "Acme"},
                 {"Mobile Provider URL", "sms.acme.test"},
                 {"Custom Mobile Provider Name", "Acme"},
                 {"Custom Mobile Provider URL", "sms.acme.test"},
                 {"Mobile Phone Number", "2125550100"},
                 {"Email/Text Address", "kept@example.test"},
                 {"ReportNOW", "True"}});
  StartMainForm();
  formMnu& mnu = Mnu();
  EXPECT_EQ(mnu.mnuAlertsSendTo.Caption(), "&Text Me At: 2125550100@sms.acme.test");
  // Index 99 is the custom carrier, which takes its caption from the two custom keys and becomes
  // visible because they are set.
  EXPECT_TRUE(mnu.mnuAlertsTextMeProviderArray(99).Checked());
  EXPECT_FALSE(mnu.mnuAlertsTextMeProviderArray(1).Checked());
  EXPECT_EQ(mnu.mnuAlertsTextMeProviderArray(99).Caption(), "&Y     Acme (sms.acme.test)");
  EXPECT_TRUE(mnu.mnuAlertsTextMeProviderArray(99).Visible());
  EXPECT_TRUE(mnu.mnuAlertsNOW.Checked());
  EXPECT_EQ(StoredSetting("Email/Text Address"), "kept@example.test");
}

TEST_F(StartupTest, WindowStateAtExitFollowsTheMode) {
  // Modes 0 and 2 are stored as they are, while 1 goes down to 0 and 99 goes to 2, so the file
  // ends up with one of two values.
  for (const auto& [mode, stored] : QList<QPair<int, QString>>{{0, "0"}, {1, "0"}, {2, "2"}, {99, "2"}}) {
    SCOPED_TRACE(mode);
    TearDown();
    SetUp();
    formMain& form = StartMainForm();
    Module1::WindowMode = mode;
    form.mnuExit_Click();
    EXPECT_EQ(StoredSetting("WindowState"), stored);
  }
}

// SIGTERM with a settings file damaged since the start: the shutdown's save fails, and its message
// goes to standard error instead of a box nobody answers; a box already waiting is closed.
TEST_F(StartupTest, ASignalEndsTheDisplayWithTheShutdownMessagesOnStandardError) {
  formMain& form = StartMainForm();
  CloseOnShutdownSignal(form);
  // The damage is done after the start, which therefore succeeds. Only the save during the
  // shutdown meets the bad line.
  QFile registry(Path("common/wandorel/Registry.txt"));
  ASSERT_TRUE(registry.open(QIODevice::Append));
  registry.write("damaged line\r\n");
  // Closing writes the buffered line to disk before the signal can set off the save.
  registry.close();
  const qsizetype shownBefore = messages_->shown.size();

  testing::internal::CaptureStderr();
  // The timer fires inside the event loop that exec() runs below, so the signal arrives while the
  // box is open.
  QTimer::singleShot(100, [] { ::raise(SIGTERM); });
  QMessageBox waiting(QMessageBox::Information, "wandorel", "A box waiting for an answer", QMessageBox::Ok);
  waiting.exec();  // returns once the signal has closed it
  // The box can close before the form has finished unloading, so the test keeps waiting for that
  // instead of checking at once.
  const bool unloaded = TestWait::Until([&] { return form.Unloaded(); });
  const std::string errors = testing::internal::GetCapturedStderr();
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);

  EXPECT_TRUE(unloaded);
  EXPECT_FALSE(waiting.isVisible());
  // The text of the closed box is printed too, so a question that nobody answered is not lost.
  EXPECT_NE(errors.find("wandorel: A box waiting for an answer"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Error 62: Input past end of file (line "), std::string::npos) << errors;
  EXPECT_EQ(messages_->shown.size(), shownBefore) << "no box after the signal";
  EXPECT_TRUE(GuardIsFree());
}

TEST_F(StartupTest, SecondCopyEndsWithItsMessageAndLeavesTheFirstRunning) {
  formMain& first = StartMainForm();
  ASSERT_FALSE(first.Unloaded());
  // Remembers the first copy's guard. The copy that is turned away must not put its own in that
  // place, or the running one would lose track of its lock.
  auto guard = Module1::MutexHandle;
  formMain second;
  EXPECT_FALSE(second.Form_Initialize());
  EXPECT_EQ(MessageTexts().last(), "There is already a copy of Wandorel running; a new one will not be created");
  EXPECT_EQ(Module1::MutexHandle, guard);
}

TEST(StartupRulesTest, FirstTimeRangeFromTheLocalClock) {
  // An unlikely date, so that a range left alone can be told from one that was calculated.
  const QDateTime keep(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
  const auto at = [](int h, int m) { return QDateTime(QDate(2026, 3, 10), QTime(h, m), Qt::UTC); };
  const auto day = [](int d, int h) { return QDateTime(QDate(2026, 3, d), QTime(h, 0), Qt::UTC); };
  struct Row {
    int index;
    QDateTime now, start, end;
  };
  // Index 1 is today from midnight to midnight. Index 2 runs from 3 AM to 3 AM: at 2:30 on the
  // 10th it still began on the 9th, and at 3:00 sharp the new day counts. Index 3 is the last 24
  // hours up to now. Other indexes, negative ones included, leave both times untouched.
  const QList<Row> rows = {
      {1, at(14, 30), day(10, 0), day(11, 0)},
      {2, at(2, 30), day(9, 3), day(10, 3)},
      {2, at(3, 0), day(10, 3), day(11, 3)},
      {3, at(14, 30), at(14, 30).addDays(-1), at(14, 30)},
      {0, at(14, 30), keep, keep},
      {4, at(14, 30), keep, keep},
      {-1, at(14, 30), keep, keep},
  };
  for (const Row& row : rows) {
    QDateTime start = keep, end = keep;
    StartupRules::FirstTimeRange(row.index, row.now, start, end);
    EXPECT_EQ(start, row.start) << row.index << " " << row.now.toString().toStdString();
    EXPECT_EQ(end, row.end) << row.index;
  }
}

TEST(StartupRulesTest, PlacementValuesAndDrawingTables) {
  // Negative positions are raised to 0 and fractions are cut off, not rounded. Text that is no
  // number throws, which is what ends a start with a damaged window value.
  EXPECT_EQ(StartupRules::PlacementValue("-120"), 0);
  EXPECT_EQ(StartupRules::PlacementValue("15.7"), 15);
  EXPECT_THROW(StartupRules::PlacementValue("x"), RunError);

  StartupRules::BuildDrawingTables();
  const auto& t = Module1::LineCodeTable;
  // Read in pairs, t[0][k] and then t[1][k] for k from 0 to 3. The extra parentheses keep the
  // commas within the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<int>{t[0][0], t[1][0], t[0][1], t[1][1], t[0][2], t[1][2], t[0][3], t[1][3]}),
            (std::vector<int>{2, 3, 2, 2, 3, 2, 3, 3}));
  // The 44 offsets form four quarters of 11, so entry 11 opens the second one: it is the first
  // offset, (8, 0), turned by 90 degrees to (0, 8).
  ASSERT_EQ(Module1::BlueRingPattern.size(), 44u);
  EXPECT_EQ(Module1::BlueRingPattern[11].dx, 0);  // (-b0, a0) of (8, 0)
  EXPECT_EQ(Module1::BlueRingPattern[11].dy, 8);
  EXPECT_EQ(Module1::RedRingPattern.size(), 40u);
  // 85.0511287798 degrees is the latitude at which the square Web Mercator map ends. The table
  // goes from one edge to the other, so its two ends must be equal.
  EXPECT_NEAR(Module1::CosLat[0], std::cos(85.0511287798 * M_PI / 180), 1e-9);
  EXPECT_NEAR(Module1::CosLat[1024], Module1::CosLat[0], 1e-12);
  // Three decimals, right-aligned in seven characters, with one space behind as the gap to the
  // next value.
  EXPECT_EQ(StartupRules::TraceText(1.5), "  1.500 ");
}

}  // namespace

namespace {

// The window shows of a run, in order: "main" and "list".
class ShowRecorder : public QObject {
 public:
  // Returning false lets each event go on to its receiver, so the start runs as it would without
  // the recorder. Native windows get show events as well; the isWidgetType() test leaves them out,
  // so one show is not counted twice.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      if (qobject_cast<formMain*>(watched)) shows << "main";
      if (qobject_cast<formSplash*>(watched)) shows << "list";
    }
    return false;
  }
  QStringList shows;
};

// A window manager stacks a window over those mapped before it: the check list comes up once
// more after the main window, as the main window's own, without taking the keyboard, and stays
// until the page is ready.
TEST_F(StartupTest, CheckListIsShownAfterTheMainWindowUntilThePageIsReady) {
  WriteSettings({{"Demo Mode", "False"}, {"Mobile Units", "X000000000001Delivery Route~"}});
  ShowRecorder recorder;
  // Installed on the application, the filter sees the events of all its objects, including windows
  // that do not exist yet. It is taken off right after the start, when the order is complete.
  qApp->installEventFilter(&recorder);
  formMain& form = StartMainForm();
  qApp->removeEventFilter(&recorder);
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  ASSERT_GE(recorder.shows.size(), 2);
  // Looks only from the last show of the main window onwards: the list may have appeared earlier,
  // but it must follow exactly once and nothing may come after it.
  EXPECT_EQ(recorder.shows.mid(recorder.shows.lastIndexOf("main")), (QStringList{"main", "list"}));
  formSplash& list = Splash();
  EXPECT_TRUE(list.isVisible());
  EXPECT_EQ(list.parentWidget(), &form);
  ASSERT_NE(list.windowHandle(), nullptr);
  // The widget's parent alone does not prove what the window system was told; the transient link
  // between the two native windows is what keeps the list above the main one.
  EXPECT_EQ(list.windowHandle()->transientParent(), form.windowHandle());
  EXPECT_NE(QApplication::activeWindow(), &list);
  form.PageStartupStep(99);
  EXPECT_FALSE(list.isVisible());
}

}  // namespace
