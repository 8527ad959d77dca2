/*
 * Turns the command line into one action, carries it out through a ServiceManager and maps the
 * result to an exit code. The deadline is set first and handed to the manager, so choosing a
 * manager already uses up time of the run. Each step goes to one Transcript, which is saved at the
 * end, also for bad arguments.
 */
#include "service_command.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "process_manager.h"
#include "service_mode.h"
#include "systemd_manager.h"

namespace ServiceCommand {

namespace {

enum class Action { Install, Uninstall, Start, Stop };

std::optional<Action> ParseAction(const QStringList& arguments) {
  // The whole list must match: "-i" with one more word, or "-r" with another service name, is a
  // bad argument.
  if (arguments == QStringList{"-i"}) return Action::Install;
  if (arguments == QStringList{"-u"}) return Action::Uninstall;
  if (arguments == QStringList{"-r", kServiceName}) return Action::Start;
  if (arguments == QStringList{"-k", kServiceName}) return Action::Stop;
  return std::nullopt;
}

const char* ActionName(Action action) {
  switch (action) {
    case Action::Install:
      return "install";
    case Action::Uninstall:
      return "uninstall";
    case Action::Start:
      return "start";
    case Action::Stop:
      return "stop";
  }
  return "";
}

std::unique_ptr<ServiceManager> ChooseManager(const QString& folder, Transcript& transcript, QDeadlineTimer deadline) {
  const QString forced = qEnvironmentVariable("WANDOREL_SERVICE_MANAGER");
  // A forced value skips the question to systemctl; any value but "systemd" gives the background
  // process.
  const bool systemd = forced.isEmpty() ? SystemdManager::UserManagerAnswers() : forced == "systemd";
  transcript.Step(QString::fromLatin1(systemd ? ServiceMode::kSystemdUserUnit : ServiceMode::kBackgroundProcess));
  if (systemd) return std::make_unique<SystemdManager>(transcript, deadline);
  return std::make_unique<ProcessManager>(folder, transcript, deadline);
}

}  // namespace

int Run(const QStringList& arguments, const QString& folder, const QString& stateFolder) {
  const QDeadlineTimer deadline(kRunLimitMs);
  Transcript transcript;
  // Without a folder the transcript cannot be saved, so the only message goes to Qt's log.
  if (stateFolder.isEmpty()) {
    qWarning("ServiceName: no state folder can be made for the transcript and the service record");
    return kFailure;
  }
  const QString installLog = stateFolder + "/ServiceName.InstallLog";
  const QString log = stateFolder + "/ServiceName.log";
  const QString shown = "ServiceName " + arguments.join(' ');
  transcript.Step(shown);

  const auto action = ParseAction(arguments);
  if (!action) {
    transcript.Step("Usage: ServiceName -i | -u | -r " + QString(kServiceName) + " | -k " + kServiceName);
    transcript.Step("Outcome: bad arguments");
    transcript.Save(installLog, log, shown + ": bad arguments");
    return kBadArguments;
  }
  // For the folder /opt/app/servicename this is /opt/app/wandorel_server once cleaned.
  const QString server = QDir(folder).absoluteFilePath("../wandorel_server");
  bool ok = false;
  auto manager = ChooseManager(stateFolder, transcript, deadline);
  switch (*action) {
    case Action::Install:
      // Only an install looks here; the other actions work with what was installed.
      if (!QFileInfo(server).isExecutable()) {
        transcript.Step("The data server program is missing: " + QDir::cleanPath(server));
        break;
      }
      ok = manager->Install(ServiceRecord::FromEnvironment(QDir::cleanPath(server)));
      break;
    case Action::Uninstall:
      ok = manager->Uninstall();
      break;
    case Action::Start:
      ok = manager->Start();
      break;
    case Action::Stop:
      ok = manager->Stop();
      break;
  }
  const QString outcome = QString(ActionName(*action)) + (ok ? " succeeded" : " failed");
  transcript.Step("Outcome: " + outcome);
  // An unsaved transcript makes the run a failure even if the action succeeded, because the
  // details of the outcome are told only there.
  if (!transcript.Save(installLog, log, shown + ": " + outcome)) return kFailure;
  return ok ? kSuccess : kFailure;
}

}  // namespace ServiceCommand
