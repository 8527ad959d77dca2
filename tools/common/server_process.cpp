/*
 * Runs a server program as a child process: it writes the settings file, starts the process, waits
 * until its UDP ports are bound, collects its output and stops it. StartOnFreePorts ties these
 * together, calling WriteRegistry and then StartBound for the port base it is handed. output_
 * gathers text across starts, so StartBound marks where its own part begins.
 */
#include "server_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QUdpSocket>

#include "test_wait.h"

namespace LocalPorts {

quint16 FreeUdpPort() {
  // Port 0 lets the system choose. The socket closes on return, so the number is not reserved for
  // the caller.
  QUdpSocket socket;
  return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
}

quint16 FreeTcpPort() {
  QTcpServer server;
  return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

std::optional<int> FreePortBase(int count) {
  const int base = PortRange::FreeBase(count);
  return base ? std::optional<int>(base) : std::nullopt;
}

}  // namespace LocalPorts

ServerProcess::ServerProcess(QString binary, QString commonAppData)
    : binary_(std::move(binary)), commonAppData_(std::move(commonAppData)) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
}

ServerProcess::~ServerProcess() {
  if (Running()) Stop(2000);
}

bool ServerProcess::WriteRegistry(const QString& commonAppData, const QList<QPair<QString, QString>>& startupValues) {
  const QString folder = commonAppData + "/wandorel";
  if (!QDir().mkpath(folder)) return false;
  QFile file(folder + "/Registry.txt");
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  for (const auto& [key, value] : startupValues)
    file.write("\"wandorel browser~Startup~" + key.toLatin1() + "\",\"" + value.toLatin1() + "\"\r\n");
  return file.flush();
}

bool ServerProcess::Start() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("WANDOREL_COMMON_APPDATA", commonAppData_);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process_.setProcessEnvironment(env);
  process_.start(binary_, {});
  return process_.waitForStarted(TestWait::kEventMs);
}

PortRange::Start ServerProcess::StartBound(int portBase, int units) {
  Output();  // what earlier starts wrote
  const qsizetype earlier = output_.size();
  if (!Start()) return PortRange::Start::Failed;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < TestWait::kEventMs) {
    if (PortRange::UdpPortsBoundBy(process_.processId(), portBase, units)) return PortRange::Start::Started;
    // Serves as the 10 ms pause between port checks and ends the wait early when the process
    // exits.
    if (process_.waitForFinished(10) || !Running()) break;
  }
  // Only text after the mark counts, or an earlier start's message would be taken for this one's.
  return Output().mid(earlier).contains("Address in use") ? PortRange::Start::PortTaken : PortRange::Start::Failed;
}

int ServerProcess::StartOnFreePorts(int units, const QList<QPair<QString, QString>>& startupValues) {
  return PortRange::StartOnFreePorts(units, [&](int portBase) {
    if (!WriteRegistry(commonAppData_,
                       QList<QPair<QString, QString>>{{"PortBase", QString::number(portBase)}} + startupValues))
      return PortRange::Start::Failed;
    return StartBound(portBase, units);
  });
}

// True means the process was not running or ended within the timeout after terminate; false means
// kill was called.
bool ServerProcess::Stop(int timeoutMs) {
  if (!Running()) return true;
  process_.terminate();
  if (process_.waitForFinished(timeoutMs)) return true;
  process_.kill();
  process_.waitForFinished(2000);
  return false;
}

QByteArray ServerProcess::Output() {
  // readAll removes what it returns from the process's buffer, so the text is appended to output_
  // and each call returns everything gathered so far.
  if (process_.isOpen()) output_ += process_.readAll();
  return output_;
}
