#pragma once
// Port ranges for servers started by tests. Ranges are chosen outside the system's ephemeral
// range, where the client sockets of tests running beside this one land; a range found free
// can still be taken by another test before the server binds it, so a start that meets a
// taken port is tried again on another range.
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QUdpSocket>
#include <utility>

namespace PortRange {

// The widest span of ports that no socket bound to port 0 receives, [first, last].
inline std::pair<int, int> QuietSpan() {
  int low = 32768, high = 60999;
  QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
  if (file.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    if (fields.size() == 2) low = fields[0].toInt(), high = fields[1].toInt();
  }
  constexpr int kFirst = 10000, kLast = 65535;
  const std::pair<int, int> below{kFirst, low - 1}, above{high + 1, kLast};
  return below.second - below.first >= above.second - above.first ? below : above;
}

// Neither a UDP nor a TCP socket holds the port, on any local address.
inline bool Free(int port) {
  QUdpSocket udp;
  QTcpServer tcp;
  return udp.bind(QHostAddress::AnyIPv4, static_cast<quint16>(port), QAbstractSocket::DontShareAddress) &&
         tcp.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port));
}

// A PortBase with PortBase - 2 .. PortBase + count - 1 free, or 0.
inline int FreeBase(int count) {
  const auto [first, last] = QuietSpan();
  const int choices = last - first - count - 1;
  if (choices <= 0) return 0;
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int base = first + 2 + static_cast<int>(QRandomGenerator::global()->bounded(choices));
    bool free = true;
    for (int port = base - 2; port < base + count && free; ++port) free = Free(port);
    if (free) return base;
  }
  return 0;
}

// The local ports of the IPv4 UDP sockets bound now.
inline QSet<int> BoundUdpPorts() {
  QSet<int> ports;
  QFile file(QStringLiteral("/proc/net/udp"));
  if (!file.open(QIODevice::ReadOnly)) return ports;
  const QList<QByteArray> lines = file.readAll().split('\n');  // a size of 0: read to the end
  for (qsizetype n = 1; n < lines.size(); ++n) {               // the first is the heading
    const QList<QByteArray> fields = lines[n].simplified().split(' ');
    if (fields.size() < 2) continue;
    const QByteArray local = fields[1];
    ports.insert(local.mid(local.indexOf(':') + 1).toInt(nullptr, 16));
  }
  return ports;
}

inline bool UdpPortsBound(int portBase, int count) {
  const QSet<int> bound = BoundUdpPorts();
  for (int port = portBase; port < portBase + count; ++port)
    if (!bound.contains(port)) return false;
  return true;
}

enum class Start { Started, PortTaken, Failed };

// Calls start(portBase) on free ranges until it starts, fails otherwise than on a taken
// port, or has met taken ports several times. The port base started on, or 0.
template <typename StartOn>
int StartOnFreePorts(int count, StartOn&& start) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int base = FreeBase(count);
    if (base == 0) return 0;
    switch (start(base)) {
      case Start::Started:
        return base;
      case Start::PortTaken:
        continue;
      case Start::Failed:
        return 0;
    }
  }
  return 0;
}

}  // namespace PortRange
