// The demo-mode switch starting the real display: the new copy takes the single-instance guard
// that this copy gave up, with "Demo Mode" already saved for it.
#include "shell/demo/demo_restart.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QLockFile>
#include <QSet>

#include "display_fixture.h"
#include "program_runner.h"
#include "shell/instance_guard.h"

namespace {

// The pipes and sockets a process holds open beyond the standard three: the same name in two
// processes is the same one.
QSet<QString> PipesAndSockets(qint64 pid) {
  QSet<QString> found;
  const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& fd : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
    if (fd.toInt() <= 2) continue;
    const QString target = QFile::symLinkTarget(folder + '/' + fd);
    const QString name = target.mid(target.lastIndexOf('/') + 1);
    if (name.startsWith("socket:[") || name.startsWith("pipe:[")) found.insert(name);
  }
  return found;
}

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

  // A descriptor any child would inherit, beside the web engine's own.
  int inheritable[2];
  ASSERT_EQ(pipe(inheritable), 0);
  const QSet<QString> ours = PipesAndSockets(QCoreApplication::applicationPid());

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
  // The new copy holds nothing of this copy's: a web engine helper waiting for this copy's end of
  // a socket would otherwise live on until the new copy ends. And it stays in this copy's
  // session and process group, where what stops the run that started this copy finds it.
  ASSERT_GT(child_, 0);
  const QSet<QString> its = PipesAndSockets(child_);
  ASSERT_GE(QDir(QStringLiteral("/proc/%1/fd").arg(child_)).entryList(QDir::System | QDir::NoDotAndDotDot).size(), 3);
  for (const QString& name : its) EXPECT_FALSE(ours.contains(name)) << name.toStdString() << " is inherited";
  close(inheritable[0]);
  close(inheritable[1]);
  EXPECT_EQ(getpgid(static_cast<pid_t>(child_)), getpgrp());
  EXPECT_EQ(getsid(static_cast<pid_t>(child_)), getsid(0));
}

}  // namespace
