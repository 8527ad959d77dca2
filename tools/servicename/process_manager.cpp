/*
 * Runs the data server as a child process and keeps track of it through three files in one folder:
 * ".record" says what to run, ".pid" which process was started and ".out" what it printed. Start
 * reads the record, opens a ready socket, forks the server with that socket's name in its
 * environment and writes the pid file only after the ready report. A later run is no longer the
 * server's parent, so Stop finds it through the pid file and watches /proc, where Start can use
 * waitpid. Uninstall goes through Stop first, because recognising the server needs the record.
 */
#include "process_manager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <vector>

#include "desktop_environment.h"
#include "ready_listener.h"
#include "service_mode.h"

namespace {

// Starts the recorded server in a session of its own with exactly environment (and PATH, HOME,
// LANG, TZ and the web engine's flags), output to outFile. The child stays ours until this process ends, so an early exit
// can be seen with waitpid.
pid_t Spawn(const ServiceRecord& record, const QList<QPair<QString, QString>>& environment, const QString& outFile) {
  // Everything the child needs is built before the fork, since the child must not allocate. The
  // arrays own the bytes that argv and envp point to and have to live until execve.
  const QByteArray program = QFile::encodeName(record.serverPath);
  const QByteArray workDir = QFile::encodeName(QFileInfo(record.serverPath).absolutePath());
  const QByteArray out = QFile::encodeName(outFile);
  std::vector<QByteArray> envText;
  for (const auto& [name, value] : environment) envText.push_back((name + "=" + value).toLocal8Bit());
  // execve gets envp in place of this process's environment, so a variable that is neither
  // recorded, added by Start nor listed here does not reach the server. One that is unset stays
  // unset instead of becoming empty.
  for (const char* keep : {"PATH", "HOME", "LANG", "TZ", "QTWEBENGINE_CHROMIUM_FLAGS"})
    if (qEnvironmentVariableIsSet(keep)) envText.push_back(QByteArray(keep) + "=" + qgetenv(keep));
  std::vector<char*> envp;
  for (QByteArray& item : envText) envp.push_back(item.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.constData()), nullptr};

  const pid_t pid = fork();
  // The parent returns here with the child's pid, or with -1 when no process could be made; Start
  // tells the two apart.
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls from here on.
  setsid();
  // _exit leaves out the exit handlers and buffered output copied from the parent. The codes reach
  // the transcript through ExitText: 126 when the program's folder cannot be entered, 127 when
  // execve failed.
  if (chdir(workDir.constData()) != 0) _exit(126);
  const int devNull = open("/dev/null", O_RDONLY);
  // Truncating means the file holds the output of the latest start only.
  const int output = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (devNull >= 0) dup2(devNull, 0);
  if (output >= 0) {
    // Both streams share one open file and thus one write position, so messages and errors follow
    // each other instead of overwriting.
    dup2(output, 1);
    dup2(output, 2);
  }
  execve(program.constData(), argv, envp.data());
  _exit(127);
}

// The recorded environment with the desktop of the starting user: the server shows its window on
// the desktop it is started from, and runs without one where it is started without a desktop.
// A record written before carried "QT_QPA_PLATFORM=offscreen"; the desktop is never taken from it.
QList<QPair<QString, QString>> ServerEnvironment(const ServiceRecord& record, Transcript& transcript) {
  QList<QPair<QString, QString>> environment;
  // Recorded desktop variables are dropped first, so none of them can stand beside a value of the
  // same name appended below.
  for (const auto& entry : record.environment)
    if (!DesktopVariables().contains(entry.first)) environment.append(entry);
  const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
  if (HasDesktop(own)) {
    QStringList shown;
    for (const QString& name : DesktopVariables())
      if (own.contains(name)) {
        environment.append({name, own.value(name)});
        // Only the display names are shown in the transcript; the other desktop variables are
        // passed on silently.
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY") shown << name + "=" + own.value(name);
      }
    transcript.Step("Desktop: " + shown.join(", ") + " (the data server shows its window there)");
  } else {
    // Qt's offscreen platform needs no display, whereas a graphical platform would abort the
    // server when it finds none.
    environment.append({QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")});
    transcript.Step("No desktop: the data server runs without a window");
  }
  return environment;
}

// Decodes the packed status of waitpid: exit(2) arrives as 512 and reads "exit code 2", an end by
// SIGKILL reads "signal 9".
QString ExitText(int status) {
  if (WIFEXITED(status)) return "exit code " + QString::number(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + QString::number(WTERMSIG(status));
  return "status " + QString::number(status);
}

}  // namespace

QString ProgramOfPid(pid_t pid) {
  if (pid <= 0) return {};
  return QFile::symLinkTarget("/proc/" + QString::number(pid) + "/exe");
}

// Compares files, not strings: /proc gives the resolved path, while the recorded one may lead
// through a symbolic link.
bool RunsServer(pid_t pid, const ServiceRecord& record) {
  const QString program = ProgramOfPid(pid);
  return !program.isEmpty() && QFileInfo(program) == QFileInfo(record.serverPath);
}

// The deadline belongs to the whole run, not to one step, so every wait measured against it gets
// shorter the more time earlier steps used.
ProcessManager::ProcessManager(QString folder, Transcript& transcript, QDeadlineTimer deadline)
    : folder_(std::move(folder)), transcript_(transcript), deadline_(deadline) {}

QString ProcessManager::File(const char* suffix) const { return folder_ + "/" + kServiceName + suffix; }

// Gives 0 for a missing, empty or non-numeric pid file and for a number that is not positive. The
// last matters because kill() takes zero and negative numbers as groups of processes.
pid_t ProcessManager::RunningPid(const ServiceRecord& record) const {
  QFile file(File(".pid"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  bool ok = false;
  const pid_t pid = static_cast<pid_t>(file.readAll().trimmed().toLong(&ok));
  if (!ok || pid <= 0) return 0;
  return RunsServer(pid, record) ? pid : 0;
}

QByteArray ProcessManager::ServerOutput(const ServiceRecord& record) const {
  QFile file(File(".out"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Of a 10000-byte file only bytes 6000 to 9999 are read, so the text may begin in the middle of
  // a line.
  if (file.size() > kOutputBytes) file.seek(file.size() - kOutputBytes);
  const QByteArray output = file.readAll();
  // The server's own messages, "<program>: <text>", after what its libraries wrote while starting.
  const QByteArray title = QFile::encodeName(QFileInfo(record.serverPath).fileName()) + ": ";
  // A title at the very start has no line break before it, so the search below would miss it. In
  // "lib warning\nwandorel_server: text" that search finds position 11, and the result begins at
  // 12, after the break.
  if (output.startsWith(title)) return output;
  const qsizetype at = output.indexOf("\n" + title);
  return at < 0 ? output : output.mid(at + 1);
}

// For Start only: waitpid works on our own child, and it both notices the end and collects the
// status. Until it is collected the pid cannot be reused, so the later SIGKILL cannot hit another
// process.
QString ProcessManager::EndChild(pid_t pid) const {
  // SIGTERM closes a waiting error box, whose text the server then writes to its output.
  kill(pid, SIGTERM);
  int status = 0;
  // The first round sends nothing more and waits 10000 ms on the SIGTERM above; the second sends
  // SIGKILL and waits 3000 ms.
  for (const auto& [then, ms] : {std::pair{0, kTermGraceMs}, std::pair{SIGKILL, 3000}}) {
    if (then) kill(pid, then);
    const QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
      if (waitpid(pid, &status, WNOHANG) == pid) return ExitText(status);
      QThread::msleep(50);
    }
  }
  return QStringLiteral("still not ended");
}

// Polls /proc, as a server started by an earlier run is not our child. With 4000 ms left of the
// run, a wait of 10000 ms is cut to 4000. The process is looked at before the time, so one that is
// already gone gives true even when no time is left.
bool ProcessManager::WaitGone(pid_t pid, const ServiceRecord& record, int ms) const {
  QDeadlineTimer until(std::min<qint64>(ms, deadline_.remainingTime()));
  while (RunsServer(pid, record)) {
    if (until.hasExpired()) return false;
    QThread::msleep(50);
  }
  return true;
}

std::optional<ServiceRecord> ProcessManager::InstalledRecord() {
  auto record = ServiceRecord::Read(File(".record"));
  if (!record) transcript_.Step("The service is not installed (no record " + File(".record") + ")");
  return record;
}

bool ProcessManager::Install(const ServiceRecord& record) {
  // Asked before Write, which creates the file and would make every install look like a
  // replacement.
  const bool replaced = QFileInfo::exists(File(".record"));
  if (!record.Write(File(".record"))) {
    transcript_.Step("Cannot write the service record " + File(".record"));
    return false;
  }
  transcript_.Step((replaced ? "Service record replaced: " : "Service record written: ") + File(".record"));
  transcript_.Step("Server: " + record.serverPath);
  for (const auto& [name, value] : record.environment) transcript_.Step("Environment: " + name + "=" + value);
  transcript_.Step(QString::fromLatin1(ServiceMode::kBackgroundProcess) +
                   " (no systemd user manager); start it with -r");
  transcript_.Step("Note: a background process does not start by itself after a reboot");
  return true;
}

bool ProcessManager::Uninstall() {
  if (!QFileInfo::exists(File(".record"))) {
    transcript_.Step("Note: the service is not installed; nothing to remove");
    return true;
  }
  // A failed stop keeps the record, so the server can still be recognised and the uninstall
  // repeated.
  if (!Stop()) return false;
  QFile::remove(File(".pid"));
  if (!QFile::remove(File(".record"))) {
    transcript_.Step("Cannot remove the service record " + File(".record"));
    return false;
  }
  transcript_.Step("Service record removed");
  return true;
}

bool ProcessManager::Start() {
  const auto record = InstalledRecord();
  if (!record) return false;
  // Starting twice is a success and leaves the first server alone; a second one would take over
  // its output and pid files.
  if (const pid_t pid = RunningPid(*record)) {
    transcript_.Step("Note: the data server is already running (pid " + QString::number(pid) + ")");
    return true;
  }
  if (!QFileInfo(record->serverPath).isExecutable()) {
    transcript_.Step("The data server program is missing or not executable: " + record->serverPath);
    return false;
  }
  // Bound before the fork, so even a very early report finds the socket and waits there until it
  // is read.
  ReadyListener ready;
  if (!ready.IsOpen()) {
    transcript_.Step("Cannot open the socket the data server reports its start to");
    return false;
  }
  auto environment = ServerEnvironment(*record, transcript_);
  environment.append({QStringLiteral("NOTIFY_SOCKET"), ready.Name()});
  transcript_.Step("Starting " + record->serverPath);
  const pid_t pid = Spawn(*record, environment, File(".out"));
  if (pid < 0) {
    transcript_.Step("Cannot start a process");
    return false;
  }
  // Alive is not started: a server that shows its start-up error box lives until it is answered.
  QDeadlineTimer limit(std::min<qint64>(kStartLimitMs, deadline_.remainingTime() - kTermGraceMs - 2000));
  int status = 0;
  // WaitReady itself waits up to 100 ms, which paces this loop without a sleep.
  while (!ready.WaitReady(pid, 100)) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      transcript_.Step("The data server ended during its start (" + ExitText(status) + ")");
      transcript_.Output(ServerOutput(*record));
      return false;
    }
    // The limit is 15000 ms, or less when the run is short of time, to leave room for the SIGTERM
    // grace and 2000 ms more: with 20000 ms left it is 20000 - 10000 - 2000 = 8000.
    if (limit.hasExpired()) {
      transcript_.Step("The data server has not started within " + QString::number(kStartLimitMs / 1000) +
                       " s (a start-up error box may wait for an answer); ending it");
      // The child is ended before its output is read, because the text of an open error box is
      // written only at that end.
      transcript_.Step("The data server has ended (" + EndChild(pid) + ")");
      transcript_.Output(ServerOutput(*record));
      return false;
    }
  }
  QFile pidFile(File(".pid"));
  if (!pidFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || pidFile.write(QByteArray::number(pid) + "\n") < 0) {
    transcript_.Step("The data server runs (pid " + QString::number(pid) + ") but the pid file cannot be written");
    return false;
  }
  transcript_.Step("The data server runs (pid " + QString::number(pid) + ")");
  return true;
}

// Without a record this fails, but a server that is not running counts as stopped, which lets
// Uninstall carry on.
bool ProcessManager::Stop() {
  const auto record = InstalledRecord();
  if (!record) return false;
  const pid_t pid = RunningPid(*record);
  if (!pid) {
    QFile::remove(File(".pid"));
    transcript_.Step("Note: the data server is not running");
    return true;
  }
  transcript_.Step("Stopping the data server (pid " + QString::number(pid) + ")");
  kill(pid, SIGTERM);
  if (!WaitGone(pid, *record, kTermGraceMs)) {
    transcript_.Step("No end after SIGTERM; sending SIGKILL");
    kill(pid, SIGKILL);
    if (!WaitGone(pid, *record, 3000)) {
      transcript_.Step("The data server did not end");
      return false;
    }
  }
  // Removed only once the server is gone; after a failed stop the file stays, so another "-k" can
  // find the process.
  QFile::remove(File(".pid"));
  transcript_.Step("The data server has ended");
  return true;
}
