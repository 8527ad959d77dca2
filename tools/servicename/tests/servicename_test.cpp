// ServiceName end to end: copies of the real programs in a program folder with a blank in its
// path, a temporary data folder, free loopback ports; systemd mode against a fake systemctl.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "list_settings.h"
#include "process_manager.h"
#include "ready_listener.h"
#include "server_process.h"
#include "service_notify.h"
#include "systemd_manager.h"
#include "test_wait.h"

namespace {

QString Bin(const QString& name) {
  return qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) + "/" + name;
}

// A file that cannot be opened reads as empty, so a missing pid file turns into pid 0 further down
// and is caught there.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The environment a process was started with.
QStringList EnvironmentOf(pid_t pid) {
  QStringList entries;
  // Entries in environ end with a NUL byte, so the split leaves an empty piece after the last one.
  for (const QByteArray& entry : ReadAll("/proc/" + QString::number(pid) + "/environ").split('\0'))
    if (!entry.isEmpty()) entries << QString::fromLocal8Bit(entry);
  return entries;
}

// The same characters are treated differently by place: "%" is doubled in both, but "$" only on a
// command line, where systemd expands variables. So "100%$x" becomes "100%%$$x" there, while the
// assignment "K=100%$x" keeps its single "$".
TEST(SystemdQuote, QuotesEscapesAndSpecifiers) {
  const struct {
    QString word;
    bool commandLine;
    QString quoted;
  } cases[] = {
      {"/opt/my progs/wandorel_server", true, "\"/opt/my progs/wandorel_server\""},
      {"a\"b\\c", true, "\"a\\\"b\\\\c\""},
      {"100%$x", true, "\"100%%$$x\""},
      {"K=100%$x", false, "\"K=100%%$x\""},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemdQuote(c.word, c.commandLine), c.quoted) << c.word.toStdString();
}

// Only the started process can report its start; the report is taken among other lines.
TEST(ReadyListener, CountsOnlyTheAwaitedProcess) {
  ReadyListener listener;
  ASSERT_TRUE(listener.IsOpen());
  // The test plays both sides: it listens as the starter and, with NOTIFY_SOCKET set, reports as
  // the started server, so the awaited pid is its own.
  qputenv("NOTIFY_SOCKET", listener.Name().toLocal8Bit());
  ASSERT_TRUE(NotifyServiceManager("READY=1"));
  EXPECT_FALSE(qEnvironmentVariableIsSet("NOTIFY_SOCKET")) << "not handed on to programs started later";
  // The report above came from this process, so waiting for the next higher pid has to run out
  // after its 1000 ms.
  EXPECT_FALSE(listener.WaitReady(getpid() + 1, 1000)) << "another process's word";
  // Set again because the first report removed the variable.
  qputenv("NOTIFY_SOCKET", listener.Name().toLocal8Bit());
  ASSERT_TRUE(NotifyServiceManager("STATUS=starting\nREADY=1"));
  EXPECT_TRUE(listener.WaitReady(getpid(), 20000));
  qunsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifyServiceManager("READY=1"));
}

// Gives each test a temporary tree of its own with program, data, configuration and state folders,
// and an environment that leads ServiceName to them. Tests change env_ between runs to alter the
// mode, the desktop or the data folder; what a run did is then read from its exit code and from
// the files in the state folder.
class ServiceNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestWait::EnsureCoreApp();
    // GTEST_SKIP returns from SetUp, and the test body is then not run at all.
    for (const QString name : {"wandorel_server", "ServiceName/ServiceName"})
      if (!QFileInfo(Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
    ASSERT_TRUE(dir_.isValid());
    program_ = dir_.path() + "/program folder";
    ASSERT_TRUE(QDir().mkpath(program_ + "/ServiceName"));
    ASSERT_TRUE(QFile::copy(Bin("wandorel_server"), program_ + "/wandorel_server"));
    ASSERT_TRUE(QFile::copy(Bin("ServiceName/ServiceName"), program_ + "/ServiceName/ServiceName"));
    common_ = dir_.path() + "/common";
    // A copy: later changes reach the programs started with it, not the test process itself.
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("WANDOREL_COMMON_APPDATA", common_);
    env_.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
    env_.insert("XDG_STATE_HOME", dir_.path() + "/user state");
    env_.insert("WANDOREL_KEY_FILE", dir_.path() + "/config/secret.key");
    // The default for these tests; the systemd test overrides it and sets its own fake systemctl,
    // which is why an inherited one is removed below.
    env_.insert("WANDOREL_SERVICE_MANAGER", "process");
    env_.remove("WANDOREL_SYSTEMCTL");
  }

  // Gives the exit code, or a negative number that no expected code can match: -1 when the run had
  // to be killed, -2 when it crashed. The 50 s leave room for the 15 s start limit, so a late
  // start is ended by ServiceName and not by the test.
  int Run(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(env_);
    process.start(program_ + "/ServiceName/ServiceName", arguments);
    if (!process.waitForFinished(50000)) {
      process.kill();
      process.waitForFinished(1000);
      return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  }

  // The transcript is replaced by each run, so this shows the latest one only; check it before the
  // next Run.
  QByteArray InstallLog() { return ReadAll(State() + "/ServiceName.InstallLog"); }
  // The user's state folder for this common folder: the wrapper's files, none in the program folder.
  QString State() const {
    // The folder name ends in a part the test does not work out, hence the pattern. With no match
    // or more than one the result is empty, so the other helpers and checks built on it need
    // exactly one service in the tree.
    const QDir states(dir_.path() + "/user state/wandorel");
    const QStringList found = states.entryList({"ServiceName-*"}, QDir::Dirs);
    return found.size() == 1 ? states.filePath(found[0]) : QString();
  }

  void WriteServerSettings() {
    portBase_ = LocalPorts::FreePortBase(1).value_or(0);
    ASSERT_TRUE(portBase_);
    // Relay and web site point at loopback ports that were free a moment ago, so the server under
    // test talks to nothing outside this machine.
    ASSERT_TRUE(ServerProcess::WriteRegistry(
        common_, {{"PortBase", QString::number(portBase_)},
                  {"Mobile Units", FormatMobileUnits({{QLatin1Char('X'), "0123456789AB", "Van"}})},
                  {"Relay Host", "127.0.0.1"},
                  {"Relay Port", QString::number(LocalPorts::FreeUdpPort())},
                  {"Web Site", "127.0.0.1:" + QString::number(LocalPorts::FreeTcpPort())}}));
  }

  // Needs portBase_ from WriteServerSettings. The port tried lies two below the base, so a base of
  // 20000 means 19998. Each attempt uses a new socket and waits up to 300 ms, and a refused one is
  // simply repeated until the limit.
  bool ResetPortAccepts() {
    return TestWait::Until(
        [&] {
          QTcpSocket socket;
          socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portBase_ - 2));
          return socket.waitForConnected(300);
        },
        8000);
  }

  // Removes the whole tree when the fixture is destroyed.
  QTemporaryDir dir_;
  QString program_, common_;
  QProcessEnvironment env_;
  // 0 until WriteServerSettings has found a base.
  int portBase_ = 0;
};

TEST_F(ServiceNameTest, BadArgumentsExitTwoWithATranscript) {
  // In turn: no argument, a start without a service name, a start with a wrong name, and an
  // unknown option.
  for (const QStringList& arguments :
       {QStringList{}, QStringList{"-r"}, QStringList{"-r", "Other"}, QStringList{"-x"}}) {
    EXPECT_EQ(Run(arguments), 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(InstallLog().contains("Outcome: bad arguments"));
  }
  // The transcript is rewritten but the log grows by one line a run, also for refused arguments:
  // four runs, four lines.
  EXPECT_EQ(ReadAll(State() + "/ServiceName.log").count('\n'), 4);
}

TEST_F(ServiceNameTest, ProcessModeInstallsStartsStopsAndRemovesTheServer) {
  WriteServerSettings();
  // Without a record both start and stop fail with 1. Once installed, stopping a server that is
  // not running succeeds with 0, as checked further down.
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 1) << "not installed";
  EXPECT_EQ(Run({"-k", "Wandorel_Service"}), 1) << "not installed";

  ASSERT_EQ(Run({"-i"}), 0) << InstallLog().toStdString();
  const QByteArray record = ReadAll(State() + "/Wandorel_Service.record");
  // The path stands in the record as it is, blank included, without the quotes a unit file needs.
  EXPECT_TRUE(record.contains("server=" + QFile::encodeName(program_) + "/wandorel_server\n"));
  EXPECT_TRUE(record.contains("env:WANDOREL_COMMON_APPDATA=" + QFile::encodeName(common_) + "\n"));
  EXPECT_FALSE(record.contains("QT_QPA_PLATFORM")) << "the desktop is the starter's";

  ASSERT_EQ(Run({"-r", "Wandorel_Service"}), 0) << InstallLog().toStdString();
  EXPECT_TRUE(InstallLog().contains("No desktop: the data server runs without a window"));
  EXPECT_TRUE(ResetPortAccepts());
  // A missing or unreadable number gives 0, and the assertion stops the test before that 0 is used
  // as a pid.
  const pid_t pid = ReadAll(State() + "/Wandorel_Service.pid").trimmed().toInt();
  ASSERT_GT(pid, 0);
  // Looks at what the process really received, not at what the transcript says about it.
  EXPECT_TRUE(EnvironmentOf(pid).contains("QT_QPA_PLATFORM=offscreen"));
  // Starting a running server counts as success and leaves it alone.
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 0);
  EXPECT_TRUE(InstallLog().contains("already running"));

  ASSERT_EQ(Run({"-k", "Wandorel_Service"}), 0) << InstallLog().toStdString();
  // Checked without waiting: -k returns only when the process has gone.
  EXPECT_TRUE(ProgramOfPid(pid).isEmpty());
  EXPECT_EQ(Run({"-k", "Wandorel_Service"}), 0);
  EXPECT_TRUE(InstallLog().contains("not running"));

  // The folder is free again: another server takes it, and while it holds it a start fails with
  // the started server's own message.
  ServerProcess other(program_ + "/wandorel_server", common_);
  // Started directly, not through ServiceName, so it holds the common folder without a pid file in
  // the state folder.
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(ResetPortAccepts());
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 1) << InstallLog().toStdString();
  EXPECT_TRUE(InstallLog().contains("The data server ended during its start (exit code 1)"));
  EXPECT_TRUE(InstallLog().contains("    wandorel_server: Error 822490/75 in frmMain.Form_Load:"));
  EXPECT_TRUE(InstallLog().contains("is in use by another data server)"));
  EXPECT_TRUE(InstallLog().contains("Outcome: start failed"));
  // A failed start leaves no pid behind for a later -k to act on.
  EXPECT_FALSE(QFile::exists(State() + "/Wandorel_Service.pid"));
  // The failed start and its clean-up must not touch the server that was there first.
  EXPECT_TRUE(other.Running());
  other.Stop();

  ASSERT_EQ(Run({"-u"}), 0) << InstallLog().toStdString();
  EXPECT_FALSE(QFile::exists(State() + "/Wandorel_Service.record"));
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 1);
  // One line for each run so far: -r and -k before the install, -i, two starts, two stops, the
  // start that failed, -u, and the start after it make ten.
  EXPECT_EQ(ReadAll(State() + "/ServiceName.log").count('\n'), 10);
  // Everything the wrapper writes goes to the state folder, so its own folder still holds just the
  // program.
  EXPECT_EQ(QDir(program_ + "/ServiceName").entryList(QDir::Files), QStringList{"ServiceName"});

  // Another common folder is another service, with a record of its own.
  env_.insert("WANDOREL_COMMON_APPDATA", dir_.path() + "/other common");
  ASSERT_EQ(Run({"-i"}), 0);
  // Counted directly because State() is empty once two folders match. The first folder is still
  // there after -u, which removed the record but not the logs.
  EXPECT_EQ(QDir(dir_.path() + "/user state/wandorel").entryList({"ServiceName-*"}, QDir::Dirs).size(), 2);
}

// Started from a desktop, the server gets that desktop, also from a record written when every
// service was headless; a display it cannot reach leaves it running without a window.
TEST_F(ServiceNameTest, StartHandsTheStartersDesktopToTheServer) {
  WriteServerSettings();
  ASSERT_EQ(Run({"-i"}), 0) << InstallLog().toStdString();
  // Appends the line by hand, as an older record would hold it; the check on the environment below
  // shows that the start does not pass it on.
  QFile record(State() + "/Wandorel_Service.record");
  ASSERT_TRUE(record.open(QIODevice::Append));
  record.write("env:QT_QPA_PLATFORM=offscreen\n");
  record.close();
  EXPECT_TRUE(InstallLog().contains("Note: a background process does not start by itself after a reboot"));

  // A platform set for the test run itself would otherwise be handed over and spoil that same
  // check.
  env_.remove("QT_QPA_PLATFORM");
  env_.insert("DISPLAY", ":987");
  env_.insert("XAUTHORITY", dir_.path() + "/Xauthority");
  ASSERT_EQ(Run({"-r", "Wandorel_Service"}), 0) << InstallLog().toStdString();
  EXPECT_TRUE(InstallLog().contains("Desktop: DISPLAY=:987 (the data server shows its window there)"));
  EXPECT_TRUE(ResetPortAccepts()) << "running, without the window it cannot show";
  const QStringList environment = EnvironmentOf(ReadAll(State() + "/Wandorel_Service.pid").trimmed().toInt());
  EXPECT_TRUE(environment.contains("DISPLAY=:987"));
  EXPECT_TRUE(environment.contains("XAUTHORITY=" + dir_.path() + "/Xauthority"));
  // The filter matches the name with whatever value, so this rules out more than "offscreen".
  EXPECT_TRUE(environment.filter("QT_QPA_PLATFORM").isEmpty());
  EXPECT_TRUE(environment.contains("WANDOREL_COMMON_APPDATA=" + common_));
  EXPECT_EQ(Run({"-k", "Wandorel_Service"}), 0) << InstallLog().toStdString();
}

// A server that lives on without reporting its start (as one does while its start-up error box
// waits for an answer on a desktop) has not started: it is ended when the start's time is up and
// the start fails with what it wrote.
TEST_F(ServiceNameTest, AServerThatLivesWithoutStartingIsEndedAndReportedAsFailed) {
  // Installed while the real server is still in place; the script then takes over the same path,
  // so the record stays valid.
  ASSERT_EQ(Run({"-i"}), 0) << InstallLog().toStdString();
  const QString alive = dir_.path() + "/alive.txt";
  QFile server(program_ + "/wandorel_server");
  ASSERT_TRUE(server.remove());
  ASSERT_TRUE(server.open(QIODevice::WriteOnly));
  server.write(("#!/bin/sh\necho 'a library speaks'\necho $$ > '" + alive +
                "'\ntrap 'echo \"wandorel_server: Error 822490/75 in frmMain.Form_Load:\"; exit 1' TERM\n"
                "while :; do sleep 0.1; done\n")
                   .toUtf8());
  server.close();
  server.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QElapsedTimer took;
  took.start();
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 1) << InstallLog().toStdString();
  // The start must use up its whole limit; a quicker failure would mean it gave up on a server
  // that was still alive.
  EXPECT_GE(took.elapsed(), kStartLimitMs);
  EXPECT_TRUE(InstallLog().contains("The data server has not started within 15 s")) << InstallLog().toStdString();
  EXPECT_TRUE(InstallLog().contains("The data server has ended (exit code 1)"));
  EXPECT_TRUE(InstallLog().contains("    wandorel_server: Error 822490/75 in frmMain.Form_Load:"));
  EXPECT_FALSE(InstallLog().contains("a library speaks")) << "the server's own message only";
  EXPECT_TRUE(InstallLog().contains("Outcome: start failed"));
  const pid_t pid = ReadAll(alive).trimmed().toInt();
  ASSERT_GT(pid, 0);
  // Signal 0 delivers nothing and only asks whether the process exists, so a result other than 0
  // means it is gone.
  EXPECT_NE(kill(pid, 0), 0) << "ended";
  EXPECT_FALSE(QFile::exists(State() + "/Wandorel_Service.pid"));
}

// A pid file can outlive its server and the number can pass to another program, so the pid alone
// must not be enough to send a signal.
TEST_F(ServiceNameTest, StopSignalsOnlyTheRecordedServer) {
  ASSERT_EQ(Run({"-i"}), 0);
  // A pid file naming a live process that is not the server.
  QProcess sleeper;
  sleeper.start("sleep", {"30"});
  ASSERT_TRUE(sleeper.waitForStarted());
  QFile pidFile(State() + "/Wandorel_Service.pid");
  ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
  pidFile.write(QByteArray::number(sleeper.processId()));
  pidFile.close();
  // A pid that belongs to another program counts as a server that is not running, which is a
  // successful stop.
  EXPECT_EQ(Run({"-k", "Wandorel_Service"}), 0);
  EXPECT_TRUE(InstallLog().contains("not running"));
  EXPECT_EQ(sleeper.state(), QProcess::Running);
  sleeper.kill();
  sleeper.waitForFinished();
}

TEST_F(ServiceNameTest, SystemdModeDrivesSystemctl) {
  // A fake systemctl: records its arguments, keeps the unit's state in a file.
  const QString fake = dir_.path() + "/systemctl";
  const QString calls = dir_.path() + "/calls.txt", state = dir_.path() + "/state";
  QFile script(fake);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The verb is "$2" because "--user" comes first. is-active prints the state and exits with 0
  // only for "active", with a missing state file read as inactive; start fails as long as a file
  // named "start fails" exists. Verbs without a branch, such as enable and daemon-reload, are only
  // recorded and succeed.
  script.write(("#!/bin/sh\necho \"$*\" >> '" + calls + "'\nstate='" + state +
                "'\ncase \"$2\" in\n"
                "  is-active) s=$(cat \"$state\" 2>/dev/null || echo inactive); echo $s; [ \"$s\" = active ];;\n"
                "  start) [ -e '" +
                dir_.path() +
                "/start fails' ] && { echo 'Job failed.'; exit 1; }; "
                "echo active > \"$state\";;\n"
                "  stop) echo inactive > \"$state\";;\n"
                "esac\n")
                   .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env_.insert("WANDOREL_SERVICE_MANAGER", "systemd");
  env_.insert("WANDOREL_SYSTEMCTL", fake);
  // Follows XDG_CONFIG_HOME from the fixture, so the user's real units stay out of it.
  const QString unit = dir_.path() + "/config/systemd/user/Wandorel_Service.service";

  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 1) << "not installed";
  ASSERT_EQ(Run({"-i"}), 0) << InstallLog().toStdString();
  const QByteArray unitText = ReadAll(unit);
  EXPECT_TRUE(unitText.contains("ExecStart=\"" + QFile::encodeName(program_) + "/wandorel_server\"\n"));
  EXPECT_FALSE(unitText.contains("QT_QPA_PLATFORM")) << "the user manager's desktop, or none";
  EXPECT_TRUE(unitText.contains("WantedBy=default.target"));
  // systemd, too, counts the start only on the server's "READY=1", and ends one that is late.
  EXPECT_TRUE(unitText.contains("\nType=notify\nTimeoutStartSec=15\nTimeoutStopSec=10\n"));
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 0) << InstallLog().toStdString();
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 0);
  EXPECT_TRUE(InstallLog().contains("already running"));
  EXPECT_EQ(Run({"-k", "Wandorel_Service"}), 0);
  EXPECT_EQ(Run({"-u"}), 0);
  EXPECT_FALSE(QFile::exists(unit));
  // The whole list in order. The refused start before the install left no call, and two -r runs
  // give a single start because the second finds the unit active. Install reloads before it
  // enables, as systemd must know the new file first; removal reloads last, when the file is gone.
  EXPECT_EQ(ReadAll(calls),
            "--user daemon-reload\n--user enable Wandorel_Service.service\n"
            "--user is-active Wandorel_Service.service\n--user start Wandorel_Service.service\n"
            "--user is-active Wandorel_Service.service\n--user is-active Wandorel_Service.service\n"
            "--user is-active Wandorel_Service.service\n--user stop Wandorel_Service.service\n"
            "--user stop Wandorel_Service.service\n--user disable Wandorel_Service.service\n"
            "--user daemon-reload\n");

  // A start that systemd failed is a failed start, with the unit's status (the server's own lines).
  ASSERT_EQ(Run({"-i"}), 0);
  // Opening the temporary QFile creates the empty marker and closes it again at once; the fake
  // only asks whether it exists.
  ASSERT_TRUE(QFile(dir_.path() + "/start fails").open(QIODevice::WriteOnly));
  // The state file still says inactive from the stops above, so this run really tries to start.
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 1);
  EXPECT_TRUE(InstallLog().contains("The data server has not started"));
  EXPECT_TRUE(InstallLog().contains("systemctl --user status --no-pager --lines=10 Wandorel_Service.service"));
  // A unit written before Type=notify cannot tell a start from a failed one.
  QFile oldUnit(unit);
  // Overwrites the installed unit with one of Type=simple, which systemd counts as started as soon
  // as the process is launched.
  ASSERT_TRUE(oldUnit.open(QIODevice::WriteOnly | QIODevice::Truncate));
  oldUnit.write("[Unit]\nDescription=wandorel data server\n\n[Service]\nType=simple\nExecStart=/bin/true\n");
  oldUnit.close();
  EXPECT_EQ(Run({"-r", "Wandorel_Service"}), 1);
  // The marker file is still there and would fail a start by itself, so it is this message that
  // shows the real cause.
  EXPECT_TRUE(InstallLog().contains("install again (-i)"));
}

}  // namespace
