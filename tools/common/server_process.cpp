#include "server_process.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <memory>
#include <vector>

namespace LocalPorts {

quint16 FreeUdpPort() {
  QUdpSocket socket;
  return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
}

quint16 FreeTcpPort() {
  QTcpServer server;
  return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

std::optional<int> FreePortBase(int count) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int base = 20000 + QRandomGenerator::global()->bounded(40000 - count);
    std::vector<std::unique_ptr<QUdpSocket>> udp;
    QTcpServer reset, display;
    bool ok = reset.listen(QHostAddress::LocalHost, static_cast<quint16>(base - 2)) &&
              display.listen(QHostAddress::LocalHost, static_cast<quint16>(base - 1));
    for (int k = 0; ok && k < count; ++k) {
      udp.push_back(std::make_unique<QUdpSocket>());
      ok = udp.back()->bind(QHostAddress::LocalHost, static_cast<quint16>(base + k));
    }
    if (ok) return base;
  }
  return std::nullopt;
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
  return process_.waitForStarted(5000);
}

bool ServerProcess::Stop(int timeoutMs) {
  if (!Running()) return true;
  process_.terminate();
  if (process_.waitForFinished(timeoutMs)) return true;
  process_.kill();
  process_.waitForFinished(2000);
  return false;
}

QByteArray ServerProcess::Output() {
  output_ += process_.readAll();
  return output_;
}
