// The demo-mode switch starting the real display: the new copy takes the single-instance guard
// that this copy gave up, with "Demo Mode" already saved for it.
#include "shell/demo/demo_restart.h"

#include <signal.h>

#include <QLockFile>

#include "display_fixture.h"
#include "program_runner.h"
#include "shell/instance_guard.h"

namespace {

class DemoRestartTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    if (!QFileInfo(ProgramRunner::Bin("wandorel")).isExecutable()) GTEST_SKIP() << "wandorel not built";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    qputenv("XDG_RUNTIME_DIR", Path("runtime").toLocal8Bit());
    QDir().mkpath(Path("runtime"));
    saved_ = DemoRestartHooks();
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGTERM);
      if (!TestWait::Until([&] { return kill(child_, 0) != 0; }, 10000)) kill(child_, SIGKILL);
    }
    DemoRestartHooks() = saved_;
    DisplayFixture::TearDown();
  }

  DemoRestart saved_;
  qint64 child_ = 0;
};

TEST_F(DemoRestartTest, TheNewCopyTakesTheGuard) {
  WriteSettings({{"Demo Mode", "False"},
                 {"Mobile Units", "X00000000000AVan A~"},
                 {"Relay Host", "127.0.0.1"},
                 {"Relay Port", QString::number(LocalPorts::FreeUdpPort())},
                 {"Web Site", "127.0.0.1:" + QString::number(LocalPorts::FreeTcpPort())}});
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  ASSERT_TRUE(Module1::MutexHandle && Module1::MutexHandle->Held());
  int unloads = 0;
  DemoRestartHooks().launch = [](const QString&, const QString& folder) {
    return LaunchDetached(ProgramRunner::Bin("wandorel"), folder);
  };
  DemoRestartHooks().unload = [&] { ++unloads; };

  form.mnuOptionsDemoMode_Click();
  EXPECT_TRUE(Module1::DemoMode);
  EXPECT_EQ(StoredSetting("Demo Mode"), "True");
  EXPECT_FALSE(Module1::MutexHandle);
  QLockFile lock(Path("common/wandorel/") + InstanceGuard::kName() + ".lock");
  QString host, application;
  EXPECT_TRUE(TestWait::Until([&] {
    qint64 pid = 0;
    if (!lock.getLockInfo(&pid, &host, &application) || pid == QCoreApplication::applicationPid()) return false;
    child_ = pid;
    return kill(static_cast<pid_t>(pid), 0) == 0;
  })) << "the new copy holds the guard";
  EXPECT_FALSE(lock.tryLock(0));
  QCoreApplication::processEvents();
  EXPECT_EQ(unloads, 1);
}

}  // namespace
