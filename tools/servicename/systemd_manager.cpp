/*
 * Keeps the service by writing a unit file and letting systemctl do the rest, so systemd, not this
 * process, is the server's parent. Install writes the file, reloads and enables it; the other
 * actions take the existence of that file as the sign of an installed service. All commands except
 * the first question for a user manager go through Systemctl, which logs them and keeps them
 * within the run's deadline. Success is judged by exit codes, and for a start also by asking for
 * the state again.
 */
#include "systemd_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kUnit = QString(kServiceName) + ".service";
// systemd's own limits for a start (the "READY=1" report) and for the stop that ends a start
// that failed; "systemctl start" answers within both.
constexpr int kStopLimitMs = 10000;

QString SystemctlProgram() {
  const QString forced = qEnvironmentVariable("WANDOREL_SYSTEMCTL");
  return forced.isEmpty() ? QStringLiteral("systemctl") : forced;
}

}  // namespace

// Makes systemd read the word back unchanged: 50%"a becomes "50%%\"a". A $ is doubled only for
// command lines, because systemd does not expand variables in Environment= and would keep both
// signs there.
QString SystemdQuote(const QString& word, bool commandLine) {
  QString out;
  for (const QChar c : word) {
    if (c == '\\' || c == '"')
      out += '\\';
    else if (c == '%')
      out += '%';
    else if (c == '$' && commandLine)
      out += '$';
    out += c;
  }
  return '"' + out + '"';
}

SystemdManager::SystemdManager(Transcript& transcript, QDeadlineTimer deadline)
    : transcript_(transcript), deadline_(deadline) {}

bool SystemdManager::UserManagerAnswers() {
  QProcess process;
  process.start(SystemctlProgram(), {"--user", "show-environment"});
  // A machine without systemctl ends here, which makes ChooseManager take the background process.
  if (!process.waitForStarted(3000)) return false;
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(1000);
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString SystemdManager::UnitFile() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  return base + "/systemd/user/" + kUnit;
}

// Start searches the installed file for the line "Type=notify", so that line has to keep its exact
// form. The limits are given in seconds: 15000 ms becomes 15 and 10000 ms becomes 10.
QString SystemdManager::UnitText(const ServiceRecord& record) {
  QString text = "[Unit]\nDescription=wandorel data server\n\n[Service]\n";
  // Started only once the server reports "READY=1": one that shows its start-up error box lives on
  // without having started, and is ended when the start's time is up.
  text += "Type=notify\nTimeoutStartSec=" + QString::number(kStartLimitMs / 1000) +
          "\nTimeoutStopSec=" + QString::number(kStopLimitMs / 1000) + "\n";
  text += "ExecStart=" + SystemdQuote(record.serverPath, true) + "\n";
  for (const auto& [name, value] : record.environment)
    text += "Environment=" + SystemdQuote(name + "=" + value, false) + "\n";
  text += "\n[Install]\nWantedBy=default.target\n";
  return text;
}

// Runs one command and waits for its end. When it cannot be run or is killed for taking too long,
// the result keeps ran = false and exitCode = -1, so callers check both fields.
SystemdManager::Result SystemdManager::Systemctl(const QStringList& arguments, bool logOutput, int timeoutMs) {
  Result result;
  QStringList all = {"--user"};
  all += arguments;
  transcript_.Step("systemctl " + all.join(' '));
  QProcess process;
  // Error messages land in the same output, so the transcript shows why a command failed.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(SystemctlProgram(), all);
  if (!process.waitForStarted(3000)) {
    transcript_.Step("Cannot run " + SystemctlProgram());
    return result;
  }
  // With 5000 ms left of the run, a limit of 8000 becomes 5000. The lower bound of 0 matters
  // because waitForFinished takes -1 as no limit.
  const int timeout = static_cast<int>(std::clamp<qint64>(deadline_.remainingTime(), 0, timeoutMs));
  if (!process.waitForFinished(timeout)) {
    process.kill();
    process.waitForFinished(1000);
    transcript_.Step("systemctl did not answer in time");
    return result;
  }
  result.ran = process.exitStatus() == QProcess::NormalExit;
  result.exitCode = process.exitCode();
  result.output = process.readAll();
  if (logOutput) transcript_.Output(result.output);
  if (result.exitCode != 0) transcript_.Step("systemctl exit code " + QString::number(result.exitCode));
  return result;
}

// A unit that is still starting answers "activating" and does not count as active.
bool SystemdManager::IsActive() {
  const Result result = Systemctl({"is-active", kUnit});
  return result.ran && result.exitCode == 0 && result.output.trimmed() == "active";
}

bool SystemdManager::Install(const ServiceRecord& record) {
  const QString file = UnitFile();
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile out(file);
  const QByteArray text = UnitText(record).toUtf8();
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size()) {
    transcript_.Step("Cannot write the unit file " + file);
    return false;
  }
  // Closing flushes the text to the file before systemd is told to read it.
  out.close();
  transcript_.Step("Unit file written: " + file);
  transcript_.Output(text);
  // The reload comes first so that the manager knows the new text when the unit is enabled.
  // Enabling does not start the server; that is left to "-r" or the next start of the manager.
  const Result reload = Systemctl({"daemon-reload"});
  const Result enable = Systemctl({"enable", kUnit});
  // The unit takes the user manager's environment: a desktop session that passes its display
  // to the manager gets the server's window, a manager without one a server without a window.
  transcript_.Step("The unit starts with the user manager: at login, or at boot where lingering is enabled");
  return reload.ran && reload.exitCode == 0 && enable.ran && enable.exitCode == 0;
}

bool SystemdManager::Uninstall() {
  const QString file = UnitFile();
  if (!QFileInfo::exists(file)) {
    transcript_.Step("Note: the service is not installed; nothing to remove");
    return true;
  }
  // Both commands need the unit file, so it is removed last. If one of them fails the file stays
  // and the uninstall can be repeated.
  const Result stop = Systemctl({"stop", kUnit});
  const Result disable = Systemctl({"disable", kUnit});
  if (!stop.ran || stop.exitCode != 0 || !disable.ran || disable.exitCode != 0) return false;
  if (!QFile::remove(file)) {
    transcript_.Step("Cannot remove the unit file " + file);
    return false;
  }
  transcript_.Step("Unit file removed: " + file);
  // Makes the manager forget the unit whose file is now gone.
  const Result reload = Systemctl({"daemon-reload"});
  return reload.ran && reload.exitCode == 0;
}

bool SystemdManager::Start() {
  if (!QFileInfo::exists(UnitFile())) {
    transcript_.Step("The service is not installed (no unit file " + UnitFile() + ")");
    return false;
  }
  if (IsActive()) {
    transcript_.Step("Note: the data server is already running");
    return true;
  }
  QFile unit(UnitFile());
  // With another type "systemctl start" could return before the server is ready, and its success
  // would prove nothing.
  if (!unit.open(QIODevice::ReadOnly) || !unit.readAll().contains("\nType=notify\n")) {
    transcript_.Step(
        "The unit file is from an earlier install, which cannot tell when the data server has started: "
        "install again (-i)");
    return false;
  }
  // Returns once the server has reported its start, or has failed it and been ended.
  const Result start = Systemctl({"start", kUnit}, true, kStartLimitMs + kStopLimitMs + 3000);
  // The start was given 15000 + 10000 + 3000 = 28000 ms, as the usual 8000 would cut off systemctl
  // while the server may still report. The state is asked again because a server can end right
  // after its report.
  if (!start.ran || start.exitCode != 0 || !IsActive()) {
    transcript_.Step("The data server has not started");
    // Run only for the transcript: its last ten log lines may tell the reason, and its own result
    // is not used.
    Systemctl({"status", "--no-pager", "--lines=10", kUnit});
    return false;
  }
  transcript_.Step("The data server runs");
  return true;
}

bool SystemdManager::Stop() {
  if (!QFileInfo::exists(UnitFile())) {
    transcript_.Step("The service is not installed (no unit file " + UnitFile() + ")");
    return false;
  }
  // Nothing to stop is a success, as with the background process, while a service that is not
  // installed is a failure.
  if (!IsActive()) {
    transcript_.Step("Note: the data server is not running");
    return true;
  }
  const Result stop = Systemctl({"stop", kUnit});
  if (!stop.ran || stop.exitCode != 0) return false;
  transcript_.Step("The data server has ended");
  return true;
}
