#pragma once
// One run of ServiceName: "-i" install, "-u" uninstall, "-r Wandorel_Service" start,
// "-k Wandorel_Service" stop. The data server is the "wandorel_server" beside the ServiceName
// folder. WANDOREL_SERVICE_MANAGER ("systemd" or "process") forces the way the service is kept;
// otherwise a systemd user manager is used when one answers.
#include <QString>
#include <QStringList>

namespace ServiceCommand {

enum ExitCode { kSuccess = 0, kFailure = 1, kBadArguments = 2 };
// Every run ends within this time.
inline constexpr int kRunLimitMs = 40000;

// Runs the action of arguments (without the program name) for the ServiceName folder of the
// program folder; writes "ServiceName.InstallLog", appends to "ServiceName.log" and keeps the
// service record in stateFolder (the program folder is shared and need not be writable).
int Run(const QStringList& arguments, const QString& folder, const QString& stateFolder);

}  // namespace ServiceCommand
