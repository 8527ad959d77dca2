// ServiceName against a real systemd user manager, only where one answers and no
// Wandorel_Service unit is installed already: install, start (the reset port accepts), stop,
// remove. The unit file goes where the user manager reads it, and is removed again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "list_settings.h"
#include "server_process.h"
#include "systemd_manager.h"
#include "test_wait.h"

namespace {

// The fallback argument is worked out even when WANDOREL_BIN_DIR is set, so the core application
// must exist before the first call; the test creates it in its first statement.
QString Bin(const QString& name) {
  return qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) + "/" + name;
}

TEST(ServiceNameSystemd, RealUserManager) {
  TestWait::EnsureCoreApp();
  // Unset before the probe and before the environment is copied for the child runs, so neither can
  // be led to a substitute systemctl.
  qunsetenv("WANDOREL_SYSTEMCTL");
  if (!SystemdManager::UserManagerAnswers()) GTEST_SKIP() << "no systemd user manager answers";
  // The test ends with -u, which would take away a unit that somebody really uses.
  if (QFile::exists(SystemdManager::UnitFile())) GTEST_SKIP() << "a Wandorel_Service unit is installed already";
  QTemporaryDir dir;
  const QString program = dir.path() + "/program folder";
  ASSERT_TRUE(QDir().mkpath(program + "/ServiceName"));
  ASSERT_TRUE(QFile::copy(Bin("wandorel_server"), program + "/wandorel_server"));
  ASSERT_TRUE(QFile::copy(Bin("ServiceName/ServiceName"), program + "/ServiceName/ServiceName"));
  // No free block becomes 0, which the next line refuses.
  const int portBase = LocalPorts::FreePortBase(1).value_or(0);
  ASSERT_TRUE(portBase);
  ASSERT_TRUE(ServerProcess::WriteRegistry(
      dir.path() + "/common", {{"PortBase", QString::number(portBase)},
                               {"Mobile Units", FormatMobileUnits({{QLatin1Char('X'), "0123456789AB", "Van"}})},
                               {"Relay Host", "127.0.0.1"},
                               {"Relay Port", QString::number(LocalPorts::FreeUdpPort())},
                               {"Web Site", "127.0.0.1:" + QString::number(LocalPorts::FreeTcpPort())}}));
  // XDG_CONFIG_HOME is left as it is, unlike the state folder: the running user manager looks for
  // units in its own place, not in one set here.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("WANDOREL_COMMON_APPDATA", dir.path() + "/common");
  env.insert("WANDOREL_KEY_FILE", dir.path() + "/secret.key");
  env.insert("XDG_STATE_HOME", dir.path() + "/state");
  env.insert("WANDOREL_SERVICE_MANAGER", "systemd");
  const auto run = [&](const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program + "/ServiceName/ServiceName", arguments);
    // A run that is not over after 35 s gives -1, which no check below accepts.
    return process.waitForFinished(35000) ? process.exitCode() : -1;
  };
  // From here on the checks are EXPECT, not ASSERT, so a failed start still goes on to -k and -u
  // and the unit does not stay behind.
  EXPECT_EQ(run({"-i"}), 0);
  EXPECT_EQ(run({"-r", "Wandorel_Service"}), 0);
  EXPECT_TRUE(TestWait::Until([&] {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portBase - 2));
    return socket.waitForConnected(300);
  }));
  EXPECT_EQ(run({"-k", "Wandorel_Service"}), 0);
  EXPECT_EQ(run({"-u"}), 0);
  EXPECT_FALSE(QFile::exists(SystemdManager::UnitFile()));
}

}  // namespace
