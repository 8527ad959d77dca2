// ServiceName: installs, starts, stops and removes the data server as a service for the display's
// "Data Server" menu. No window; the outcome is the exit code (0 success, 1 failure, 2 bad
// arguments) and the transcript "ServiceName.InstallLog" in the user's state folder.
#include <QCoreApplication>

#include "folders.h"

#include "service_command.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList arguments = app.arguments();
  arguments.removeFirst();
  return ServiceCommand::Run(arguments, QCoreApplication::applicationDirPath(), Folders::ServiceState());
}
