#pragma once
// Runs the real data server for benchmarks and end-to-end tests: a data folder of its own
// (WANDOREL_COMMON_APPDATA), a "Registry.txt" written beforehand, no desktop.
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <optional>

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
