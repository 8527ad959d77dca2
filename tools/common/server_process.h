#pragma once
// Runs the real data server for benchmarks and end-to-end tests: a data folder of its own
// (WANDOREL_COMMON_APPDATA), a "Registry.txt" written beforehand, no desktop.
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <optional>

#include "port_range.h"

namespace LocalPorts {
// A free UDP port on 127.0.0.1.
quint16 FreeUdpPort();
// A free TCP port on 127.0.0.1.
quint16 FreeTcpPort();
// A PortBase with count free UDP ports from it on and free TCP ports PortBase - 2 and - 1.
std::optional<int> FreePortBase(int count);
}  // namespace LocalPorts

class ServerProcess {
 public:
  ServerProcess(QString binary, QString commonAppData);
  ~ServerProcess();

  // Writes <commonAppData>/wandorel/Registry.txt with these "Startup" keys and values.
  static bool WriteRegistry(const QString& commonAppData, const QList<QPair<QString, QString>>& startupValues);

  bool Start();
  // Starts and waits until the unit ports portBase .. portBase + units - 1 are bound; a port
  // taken by another program is told apart from other failures.
  PortRange::Start StartBound(int portBase, int units);
  // Writes "Registry.txt" with a PortBase of free ports and these values and starts there; a
  // range taken by a test running beside this one before the server binds it makes way for
  // another. The port base, or 0.
  int StartOnFreePorts(int units, const QList<QPair<QString, QString>>& startupValues);
  // SIGTERM, then SIGKILL after timeoutMs; true when it ended on the SIGTERM.
  bool Stop(int timeoutMs = 5000);
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  qint64 ProcessId() const { return process_.processId(); }
  QByteArray Output();  // standard output and error so far

 private:
  QString binary_;
  QString commonAppData_;
  QProcess process_;
  QByteArray output_;
};
