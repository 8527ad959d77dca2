// The demo-mode switch with a fake launcher and guard.
#include <QMenu>

#include "display_fixture.h"
#include "settings_store.h"
#include "shell/demo/demo_restart.h"

namespace {

// Swaps the process-wide hooks for fakes that record into the fixture, so a click on the menu item
// runs the real switch without starting a program or closing the window.
class DemoModeTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Library::InitSettings(SettingsStore::Variant::Display);
    saved_ = DemoRestartHooks();
    DemoRestart& hooks = DemoRestartHooks();
    hooks.launch = [this](const QString& program, const QString& folder) {
      launched_.append(program + "|" + folder);
      // Copies the guard's state at the moment of launch; looking at guardHeld_ afterwards could
      // not show that the release came first.
      guardAtLaunch_ = guardHeld_;
      return result_;
    };
    hooks.releaseGuard = [this] { guardHeld_ = false; };
    hooks.retakeGuard = [this] { guardHeld_ = true; };
    hooks.unload = [this] { ++unloads_; };
    form_ = &MakeMainForm();
  }
  void TearDown() override {
    // The fakes capture this fixture, so they must not stay in the static hooks after it is gone.
    DemoRestartHooks() = saved_;
    DisplayFixture::TearDown();
  }

  DemoRestart saved_;
  formMain* form_ = nullptr;
  // Any result above 32 counts as a started copy; 33 is what LaunchDetached returns on success.
  int result_ = 33;
  bool guardHeld_ = true, guardAtLaunch_ = true;
  QStringList launched_;
  int unloads_ = 0;
};

TEST_F(DemoModeTest, SwitchingOnSavesTheModeStartsTheNewCopyAndUnloadsAfterTheMenu) {
  form_->mnuOptionsDemoMode_Click();
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_EQ(
      messages_->shown[0].text,
      "Do you want to enter Demo Mode?\r\nIf you do, then Wandorel Display will\r\n   exit and restart in the new "
      "mode.");
  EXPECT_EQ(messages_->shown[0].buttons, MsgButtons::OkCancel);
  EXPECT_TRUE(Module1::DemoMode);
  EXPECT_EQ(Library::GetStartup("Demo Mode", "?"), "True");
  ASSERT_EQ(launched_.size(), 1);
  EXPECT_EQ(launched_[0], QCoreApplication::applicationFilePath() + "|" + Path("program"));
  EXPECT_FALSE(guardAtLaunch_) << "released before the new copy starts";
  EXPECT_EQ(unloads_, 0) << "not inside the menu's event";
  QMenu popup;
  popup.addAction("item");
  // Opened before the event loop runs again, so the queued unload finds a popup and keeps putting
  // itself off until the close below.
  popup.popup(QPoint(10, 10));
  TestWait::Settle(50);
  EXPECT_EQ(unloads_, 0) << "not while the popup menu is open";
  popup.close();
  EXPECT_TRUE(TestWait::Until([this] { return unloads_ == 1; }));

  messages_->shown.clear();
  form_->mnuOptionsDemoMode_Click();
  EXPECT_TRUE(messages_->shown[0].text.startsWith("Do you want to exit Demo Mode?"));
  EXPECT_FALSE(Module1::DemoMode);
}

TEST_F(DemoModeTest, AFailedStartRollsBackTheModeAndRetakesTheGuard) {
  // 2 is not above 32, so the click takes the failure path: old mode saved again, guard retaken,
  // error shown.
  result_ = 2;
  form_->mnuOptionsDemoMode_Click();
  // The question comes first, then the launch error.
  ASSERT_EQ(messages_->shown.size(), 2);
  EXPECT_EQ(messages_->shown[1].text, "Error: The specified file was not found.");
  EXPECT_EQ(messages_->shown[1].title, "Run");
  EXPECT_EQ(messages_->shown[1].icon, MsgIcon::Critical);
  EXPECT_FALSE(Module1::DemoMode);
  EXPECT_EQ(Library::GetStartup("Demo Mode", "?"), "False");
  EXPECT_TRUE(guardHeld_);
  // Gives a wrongly queued unload the chance to run before the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(unloads_, 0);

  messages_->answer = MsgAnswer::Cancel;
  messages_->shown.clear();
  form_->mnuOptionsDemoMode_Click();
  EXPECT_EQ(messages_->shown.size(), 1);
  // Still the one launch from the failed try above, as launched_ is not cleared in between.
  EXPECT_EQ(launched_.size(), 1) << "Cancel starts nothing";
}

TEST(LaunchDetached, ResultsOfTheRealLauncher) {
  QTemporaryDir dir;
  QFile plain(dir.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  // Created without execute permission, so the launcher answers 5 before it forks.
  plain.close();
  EXPECT_EQ(LaunchDetached(dir.filePath("none"), dir.path()), 2);
  EXPECT_EQ(LaunchDetached(dir.filePath("plain"), dir.path()), 5);
  EXPECT_EQ(LaunchDetached("/bin/true", dir.path()), 33);
  // 7 has no case of its own and falls to the default text.
  EXPECT_EQ(LaunchErrorText(7), "An undefined error occurred.");
}

}  // namespace
