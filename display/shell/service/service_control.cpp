// The Data Server menu: install, start, stop and remove the data server through the service
// wrapper "ServiceName/ServiceName" of the program folder, and show its transcript.
#include <QFile>
#include <functional>

#include "folders.h"
#include "message_sink.h"
#include "service_mode.h"
#include "shell/alerts/attached_state.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"
#include "shell/service/service_run_state.h"
#include "shell/service/wrapper_run.h"

namespace {

const QString kTitle = QStringLiteral("wandorel");
const QString kCrLf = QStringLiteral("\r\n");

struct ServiceAction {
  QStringList arguments;
  const char* question;  // nullptr: asked nothing
  const char* canceled;
  std::function<QString(const QString& transcript)> done;  // the message after an exit code of 0
  const char* failed;
};

std::function<QString(const QString&)> Fixed(const char* text) {
  return [text](const QString&) { return QString::fromUtf8(text); };
}

// Whether the installed service starts by itself depends on how the wrapper keeps it, which its
// transcript names: a systemd user unit starts with the user's manager, a background process
// only when started.
QString InstallDoneText(const QString& transcript) {
  const QString startsWhen =
      transcript.contains(QLatin1String(ServiceMode::kBackgroundProcess))
          ? QStringLiteral(
                "The Data Server runs here as a background process: it does not start by itself "
                "when this computer is rebooted")
          : QStringLiteral("The Data Server will start by itself each time you log in to this computer");
  return "Data Server installation finished... check transcript below to see if it was successful" + kCrLf + kCrLf +
         startsWhen + kCrLf + kCrLf + "You can start the Data Server now by clicking on \"Start\" in the menu";
}

void RunServiceAction(formMain& form, const ServiceAction& action) {
  ServiceRunState& state = AttachedState<ServiceRunState>(form);
  if (state.pending) return;  // one wrapper run at a time
  if (action.question && ShowMessage(QString::fromUtf8(action.question), kTitle, MsgButtons::OkCancel,
                                     MsgIcon::Question) != MsgAnswer::Ok) {
    ShowMessage(QString::fromUtf8(action.canceled), kTitle);
    return;
  }
  state.SetPending(true);
  int exitCode = -1;
  const QString transcript = form.RunServiceWrapper(action.arguments, &exitCode);
  state.SetPending(false);
  if (exitCode == 0)
    ShowMessage(action.done(transcript) + kCrLf + kCrLf + transcript, kTitle);
  else
    ShowMessage(QString::fromUtf8(action.failed) + " (exit code " + QString::number(exitCode) + ")" + kCrLf + kCrLf +
                    transcript,
                kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
}

}  // namespace

void ServiceRunState::SetPending(bool value) {
  pending = value;
  formMnu& mnu = Mnu();
  for (MenuItem* item : {&mnu.mnuOptionsDataServerInstall, &mnu.mnuOptionsDataServerStart,
                         &mnu.mnuOptionsDataServerStop, &mnu.mnuOptionsDataServerUninstall})
    item->SetEnabled(!value);
}

QString formMain::RunServiceWrapper(const QStringList& Arguments, int* exitCode) {
  const QString folder = Services().programFolder + "/ServiceName/";
  // The wrapper keeps its files where this user can write, one folder for each common folder.
  // Without one nothing is written: an empty folder would put the files at the root.
  const QString state = Folders::ServiceState();
  if (!state.isEmpty()) {
    QFile log(state + "/ServiceName.log");
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) log.close();
  }
  const WrapperRunResult run = RunWrapper(folder + "ServiceName", Arguments, [] { return Module1::Closing; });
  if (exitCode) *exitCode = run.exitCode;
  QString text = "Count = " + QString::number(run.count) + kCrLf + "hProcess = " + QString::number(run.pid) + kCrLf +
                 "ExitCode = " + QString::number(run.exitCode) + kCrLf + kCrLf;
  if (!run.started) return text + run.startError + kCrLf;
  QFile transcript(state + "/ServiceName.InstallLog");
  if (state.isEmpty() || !transcript.open(QIODevice::ReadOnly))
    return text + "The transcript ServiceName.InstallLog is missing." + kCrLf;
  return text + QString::fromUtf8(transcript.readAll());
}

void formMain::mnuOptionsDataServerInstall_Click() {
  RunServiceAction(*this, {{"-i"},
                           "Are you sure you want to install the Data Server on this computer?\r\n\r\n"
                           "CAUTION: If you have Wandorel installed on multiple computers,\r\n"
                           "make sure that you have the Data Server installed on only ONE computer.",
                           "Data Server installation canceled.",
                           InstallDoneText,
                           "Data Server installation failed"});
}

void formMain::mnuOptionsDataServerStart_Click() {
  RunServiceAction(
      *this, {{"-r", "Wandorel_Service"}, nullptr, nullptr, Fixed("Data Server started"), "Data Server start failed"});
}

void formMain::mnuOptionsDataServerStop_Click() {
  RunServiceAction(
      *this, {{"-k", "Wandorel_Service"}, nullptr, nullptr, Fixed("Data Server stopped."), "Data Server stop failed"});
}

void formMain::mnuOptionsDataServerUninstall_Click() {
  RunServiceAction(*this, {{"-u"},
                           "Are you sure you want to uninstall the Data Server on this computer?",
                           "Data Server uninstallation canceled.",
                           Fixed("Data Server uninstalled:"),
                           "Data Server uninstallation failed"});
}

bool formMain::ServiceWrapperPending() { return AttachedState<ServiceRunState>(*this).pending; }
