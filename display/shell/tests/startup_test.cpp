#include <QFile>

#include "display_fixture.h"
#include "shell/instance_guard.h"
#include "shell/startup_rules.h"
#include "user_values.h"

namespace {

class StartupTest : public DisplayFixture {};

TEST_F(StartupTest, EmptySettingsStartInDemoModeMaximisedWithTheLinkStarted) {
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  formMnu& mnu = Mnu();
  EXPECT_TRUE(messages_->shown.isEmpty()) << MessageTexts().join("\n").toStdString();

  EXPECT_TRUE(Module1::DemoMode);
  ASSERT_EQ(mnu.mnuOptionsMUArray.UBound(), 9);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(mnu.mnuOptionsMUArray(k).Checked(), k <= 4) << k;
  EXPECT_FALSE(mnu.mnuOptionsMUArray(0).Visible());
  EXPECT_EQ(mnu.mnuOptionsMUArray(1).Caption(), "000000000001 - Delivery Route");
  EXPECT_EQ(Module1::IDList, "D000000000001000000000002000000000003000000000004");
  EXPECT_EQ(Module1::FirstMUID, "000000000001");

  EXPECT_EQ(Module1::WindowMode, 2);
  EXPECT_EQ(form.geometry(), workArea_);
  EXPECT_TRUE(mnu.mnuoptionsOnStartupLoadArray(2).Checked());
  EXPECT_EQ(mnu.mnuOptionsOnStartup.Caption(), "On Startup: Load Data Since 3 AM");
  EXPECT_TRUE(mnu.mnuOptionsOnUpdateArray(1).Checked());
  EXPECT_EQ(mnu.mnuAlertsSendTo.Caption(), "Alerts to: (unconfigured)");
  EXPECT_EQ(Module1::EmailAddress, kNoRecipientAddress);

  // 21:05 UTC with no bias: since 3 AM today.
  EXPECT_EQ(Module1::StartDate, QDateTime(QDate(2026, 12, 14), QTime(3, 0), Qt::UTC));
  EXPECT_EQ(Module1::EndDate, QDateTime(QDate(2026, 12, 15), QTime(3, 0), Qt::UTC));

  ASSERT_EQ(browser_->navigations.size(), 3);
  EXPECT_EQ(browser_->navigations[0], "about:blank");
  EXPECT_TRUE(browser_->navigations[1].endsWith("/program/blank_blue.html"));
  EXPECT_EQ(browser_->navigations[2], "http://127.0.0.1:18780/fullscreen/index.php?X=1277&Y=795");

  EXPECT_EQ(Module1::ZoneFile, Path("common/wandorel/ZoneMenus_Demo.txt"));
  EXPECT_TRUE(QFile::exists(Module1::ZoneFile));
  EXPECT_TRUE(QDir(Path("data/wandorel/Tiles")).exists());
  EXPECT_TRUE(QDir(Path("data/wandorel/Tiles_Zones")).exists());
  EXPECT_EQ(GetUserValue("Main Window Handle", "0"), QString::number(form.winId()));
  EXPECT_FALSE(SettingsBytes().contains("Delivery Route"));

  form.mnuExit_Click();
  EXPECT_TRUE(form.Unloaded());
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(StoredSetting("WindowState"), "2");
  EXPECT_FALSE(Module1::MutexHandle);
  EXPECT_TRUE(Module1::Closing);
}

}  // namespace
