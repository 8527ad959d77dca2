// The Data Server menu against a fake wrapper script in a program folder with a blank in its
// path: transcript bytes, questions, failures, one run at a time, and closing mid-run.
#include <signal.h>

#include <QTimer>
#include <functional>

#include "display_fixture.h"
#include "folders.h"
#include "shell/form_mnu.h"

namespace {

// Gives each test its own program folder, a main form to click on and helpers that write a fake
// wrapper and take its results apart. The tests read the outcome from the recorded messages and
// from the files the script leaves.
class ServiceControlTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Services().programFolder = Path("program folder");
    // The folder is made but holds no wrapper yet. Each test adds a script or a copied program, or
    // leaves it out to test a missing wrapper.
    QDir().mkpath(Folder());
    form_ = &MakeMainForm();
  }

  QString Folder() const { return Path("program folder/ServiceName"); }
  // The wrapper's log and transcript: the user's, never the shared program folder's.
  static QString State() { return Folders::ServiceState(); }

  // The wrapper: records its arguments one a line, writes its transcript, then runs body.
  void WriteWrapper(const QString& body, bool writeTranscript = true) {
    QFile script(Folder() + "/ServiceName");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Arguments are appended, so args.txt gathers those of successive runs in order. The quoted
    // "$@" keeps an argument with blanks on one line, and the file is found from $0, whatever the
    // working directory is.
    QString text = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> \"$(dirname \"$0\")/args.txt\"; done\n";
    // The transcript is overwritten on each run and names the first argument, so "-i" leaves "did
    // -i". It is written before body runs, and so exists even when body fails or is still
    // sleeping.
    if (writeTranscript) text += "printf 'did %s\\n' \"$1\" > '" + State() + "/ServiceName.InstallLog'\n";
    script.write((text + body + "\n").toUtf8());
    script.close();
    // Without the execute permission the script could not be spawned.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QByteArray Args() {
    // A missing file gives an empty result, which the tests take as proof that the wrapper did not
    // run.
    QFile f(Folder() + "/args.txt");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The transcript's head for a run that ended with code after count polls.
  static QString Head(int count, const QString& pid, int code) {
    return "Count = " + QString::number(count) + "\r\nhProcess = " + pid + "\r\nExitCode = " + QString::number(code) +
           "\r\n\r\n";
  }
  // The poll count and the process id differ from run to run. The tests read them out of the
  // message and put them back through Head to compare the rest exactly.
  static int CountOf(const QString& text) { return text.section("Count = ", 1).section("\r\n", 0, 0).toInt(); }
  static QString PidOf(const QString& text) {
    // 11 is the length of "hProcess = ", so the id starts right after it.
    const qsizetype at = text.indexOf("hProcess = ") + 11;
    return text.mid(at, text.indexOf("\r\n", at) - at);
  }

  formMain* form_ = nullptr;
};

TEST_F(ServiceControlTest, InstallAsksRunsTheWrapperAndShowsItsTranscript) {
  WriteWrapper("exit 0");
  // The script does not touch the log, so a size of 0 at the end shows that RunServiceWrapper
  // emptied the old text.
  QFile oldLog(State() + "/ServiceName.log");
  ASSERT_TRUE(oldLog.open(QIODevice::WriteOnly));
  oldLog.write("old run\n");
  oldLog.close();

  form_->mnuOptionsDataServerInstall_Click();
  // One message is the question, the other the result.
  ASSERT_EQ(messages_->shown.size(), 2);
  EXPECT_EQ(messages_->shown[0].text,
            "Are you sure you want to install the Data Server on this computer?\r\n\r\n"
            "CAUTION: If you have Wandorel installed on multiple computers,\r\n"
            "make sure that you have the Data Server installed on only ONE computer.");
  EXPECT_EQ(messages_->shown[0].buttons, MsgButtons::OkCancel);
  EXPECT_EQ(messages_->shown[0].icon, MsgIcon::Question);
  const QString shown = messages_->shown[1].text;
  EXPECT_EQ(shown,
            "Data Server installation finished... check transcript below to see if it was successful\r\n\r\n"
            "The Data Server will start by itself each time you log in to this computer\r\n\r\n"
            "You can start the Data Server now by clicking on \"Start\" in the menu\r\n\r\n" +
                Head(CountOf(shown), PidOf(shown), 0) + "did -i\n");
  // The expected text took the id from the message itself, so the comparison above cannot show
  // that it is a real one.
  EXPECT_GT(PidOf(shown).toLongLong(), 0);
  EXPECT_EQ(messages_->shown[1].title, "wandorel");
  EXPECT_EQ(messages_->shown[1].icon, MsgIcon::None);
  EXPECT_EQ(Args(), "-i\n");
  EXPECT_EQ(QFileInfo(State() + "/ServiceName.log").size(), 0) << "emptied before the run";
  EXPECT_TRUE(State().startsWith(Path("state/wandorel/ServiceName-")));
  // The program folder holds just the script and its argument record: the log and the transcript
  // went to the state folder.
  EXPECT_EQ(QDir(Folder()).entryList(QDir::Files, QDir::Name), QStringList({"ServiceName", "args.txt"}));
}

// The real wrapper and server in the program folder: what Install says of the next reboot is
// what the wrapper's way of keeping the service does.
TEST_F(ServiceControlTest, InstallSaysWhenTheServerStartsInEachMode) {
  // Without the variable, the programs are looked for beside the test program.
  const QString bin = qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath());
  for (const QString name : {"wandorel_server", "ServiceName/ServiceName"})
    if (!QFileInfo(bin + "/" + name).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
  // QFile::copy takes the permissions along, so the copies can be executed.
  ASSERT_TRUE(QFile::copy(bin + "/ServiceName/ServiceName", Folder() + "/ServiceName"));
  ASSERT_TRUE(QFile::copy(bin + "/wandorel_server", Path("program folder/wandorel_server")));
  // A systemd user manager that accepts every command.
  const QString systemctl = Path("systemctl");
  QFile script(systemctl);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nexit 0\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // RunWrapper hands this process's environment to the wrapper, so values set here reach it. The
  // configuration folder is moved into the test's own folder.
  qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
  qputenv("WANDOREL_SYSTEMCTL", systemctl.toUtf8());

  const struct {
    const char* manager;
    QString startsWhen;
  } modes[] = {
      {"process",
       "The Data Server runs here as a background process: it does not start by itself when this computer is "
       "rebooted"},
      {"systemd", "The Data Server will start by itself each time you log in to this computer"},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.manager);
    qputenv("WANDOREL_SERVICE_MANAGER", mode.manager);
    // Cleared for each mode, so that messages 0 and 1 are this mode's question and result.
    messages_->shown.clear();
    form_->mnuOptionsDataServerInstall_Click();
    ASSERT_EQ(messages_->shown.size(), 2);
    const QString shown = messages_->shown[1].text;
    EXPECT_TRUE(
        shown.startsWith("Data Server installation finished... check transcript below to see if it was "
                         "successful\r\n\r\n" +
                         mode.startsWhen +
                         "\r\n\r\nYou can start the Data Server now by clicking on \"Start\" in the menu"
                         "\r\n\r\nCount = "))
        << shown.toStdString();
    // The exit code of 0 already chose the message; this checks that the wrapper's own transcript
    // reports success as well.
    EXPECT_TRUE(shown.contains("Outcome: install succeeded")) << shown.toStdString();
  }
  // The environment belongs to the whole process, so these would otherwise carry over into later
  // tests.
  for (const char* name : {"WANDOREL_SERVICE_MANAGER", "WANDOREL_SYSTEMCTL"}) qunsetenv(name);
}

TEST_F(ServiceControlTest, AWrapperThatEndsAtOnceCountsOnePoll) {
  // The program ends within the pause of the first round, so the first waitpid finds it and the
  // count is 1. It writes no transcript, which brings up the line about the missing one.
  ASSERT_TRUE(QFile::copy("/bin/true", Folder() + "/ServiceName"));
  const QString transcript = form_->RunServiceWrapper({"-r", "Wandorel_Service"});
  EXPECT_EQ(transcript, Head(1, PidOf(transcript), 0) + "The transcript ServiceName.InstallLog is missing.\r\n");
}

TEST_F(ServiceControlTest, CancelRunsNothingAndStartStopAskNothing) {
  WriteWrapper("exit 0");
  messages_->answer = MsgAnswer::Cancel;
  form_->mnuOptionsDataServerInstall_Click();
  form_->mnuOptionsDataServerUninstall_Click();
  // Two commands, each with a question and a note that it was canceled, make four messages.
  ASSERT_EQ(messages_->shown.size(), 4);
  EXPECT_EQ(messages_->shown[1].text, "Data Server installation canceled.");
  EXPECT_EQ(messages_->shown[2].text, "Are you sure you want to uninstall the Data Server on this computer?");
  EXPECT_EQ(messages_->shown[3].text, "Data Server uninstallation canceled.");
  EXPECT_EQ(Args(), "");

  messages_->shown.clear();
  // The answer is still Cancel. That both commands run all the same shows that they ask nothing.
  form_->mnuOptionsDataServerStart_Click();
  form_->mnuOptionsDataServerStop_Click();
  ASSERT_EQ(messages_->shown.size(), 2);
  EXPECT_TRUE(messages_->shown[0].text.startsWith("Data Server started\r\n\r\nCount = "));
  EXPECT_TRUE(messages_->shown[1].text.startsWith("Data Server stopped.\r\n\r\nCount = "));
  EXPECT_TRUE(messages_->shown[1].text.endsWith("did -k\n"));
  EXPECT_EQ(Args(), "-r\nWandorel_Service\n-k\nWandorel_Service\n") << "an argument list, not a command string";
}

TEST_F(ServiceControlTest, FailedRunsAreReportedAsFailures) {
  // The exit code alone decides between success and failure: a run that ends with 0 but leaves no
  // transcript still counts as started. A shell killed by signal 9 is reported as 128 + 9 = 137,
  // and a missing wrapper as -1.
  const struct {
    QString body;
    bool wrapper;
    bool transcript;
    std::function<void(formMain&)> command;
    QString head;
    QString tail;
  } cases[] = {
      {"exit 3", true, true, &formMain::mnuOptionsDataServerStop_Click, "Data Server stop failed (exit code 3)",
       "did -k\n"},
      {"kill -9 $$", true, true, &formMain::mnuOptionsDataServerStart_Click, "Data Server start failed (exit code 137)",
       "did -r\n"},
      {"exit 0", true, false, &formMain::mnuOptionsDataServerStart_Click, "Data Server started",
       "The transcript ServiceName.InstallLog is missing.\r\n"},
      {"", false, false, &formMain::mnuOptionsDataServerUninstall_Click,
       "Data Server uninstallation failed (exit code -1)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head.toStdString());
    QFile::remove(Folder() + "/ServiceName");
    // A transcript left by the case before would be shown as this run's and hide the missing one.
    QFile::remove(State() + "/ServiceName.InstallLog");
    if (c.wrapper) WriteWrapper(c.body, c.transcript);
    messages_->shown.clear();
    c.command(*form_);
    ASSERT_FALSE(messages_->shown.isEmpty());
    // The last message is the result, since uninstalling asks a question first.
    const MessageRequest& m = messages_->shown.last();
    EXPECT_TRUE(m.text.startsWith(c.head + "\r\n\r\nCount = ")) << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith(c.tail)) << m.text.toStdString();
    EXPECT_EQ(m.icon, c.head.contains("failed") ? MsgIcon::Exclamation : MsgIcon::None);
    // RunWrapper returns before its first poll, so the count and the id stay 0. The empty tail
    // matches any text; these lines check the ending instead.
    if (!c.wrapper) {
      EXPECT_TRUE(m.text.contains("Count = 0\r\nhProcess = 0\r\nExitCode = -1\r\n\r\nThe service wrapper "));
      EXPECT_TRUE(m.text.contains("is missing.")) << m.text.toStdString();
    }
  }
}

TEST_F(ServiceControlTest, OneRunAtATimeAndClosingEndsTheWait) {
  WriteWrapper("sleep 2");  // long past the click below, however busy the machine
  // Both start with the failing value, so the test cannot pass if the timer never fires.
  bool pendingSeen = false, itemsEnabledDuringRun = true;
  // The timer fires inside the first run's wait, because RunWrapper processes events between its
  // polls.
  QTimer::singleShot(200, [&] {
    pendingSeen = form_->ServiceWrapperPending();
    itemsEnabledDuringRun = Mnu().mnuOptionsDataServerStop.Enabled() || Mnu().mnuOptionsDataServerInstall.Enabled();
    form_->mnuOptionsDataServerStop_Click();  // nests in the first run: refused
  });
  form_->mnuOptionsDataServerStart_Click();
  EXPECT_TRUE(pendingSeen);
  EXPECT_FALSE(itemsEnabledDuringRun);
  EXPECT_TRUE(Mnu().mnuOptionsDataServerStop.Enabled());
  // Just the first run's arguments: the nested Stop did not reach the wrapper.
  EXPECT_EQ(Args(), "-r\nWandorel_Service\n");
  ASSERT_EQ(messages_->shown.size(), 1);
  // Each round pauses 100 ms, so 2 seconds allow about 20 rounds; 5 leaves room for a slow
  // machine.
  EXPECT_GE(CountOf(messages_->shown[0].text), 5);

  // Closing mid-run: the wait ends at once, while the wrapper still runs; it is not ended.
  WriteWrapper("sleep 60");
  messages_->shown.clear();
  // The next round finds Closing set and leaves the loop before it asks for an exit code. The
  // result stays -1, although the script has already written its transcript.
  QTimer::singleShot(150, [] { Module1::Closing = true; });
  form_->mnuOptionsDataServerStop_Click();
  ASSERT_EQ(messages_->shown.size(), 1);
  const QString text = messages_->shown[0].text;
  EXPECT_TRUE(text.contains("ExitCode = -1\r\n\r\ndid -k\n")) << text.toStdString();
  const pid_t pid = text.section("hProcess = ", 1).section("\r\n", 0, 0).toInt();
  ASSERT_GT(pid, 0);
  // Signal 0 delivers nothing and just tests whether the process exists.
  EXPECT_EQ(kill(pid, 0), 0) << "still running";
  // The script would otherwise outlive the test by up to a minute.
  kill(pid, SIGKILL);
}

}  // namespace
