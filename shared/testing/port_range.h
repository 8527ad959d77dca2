#pragma once
// Port ranges for servers started by tests. Ranges are chosen outside the system's ephemeral
// range, where the client sockets of tests running beside this one land; a range found free
// can still be taken by another test before the server binds it, so a start that meets a
// taken port is tried again on another range.
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMultiHash>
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

// The IPv4 UDP sockets bound now: local port -> socket inode (several for a shared port).
inline QMultiHash<int, quint64> UdpSocketsByPort() {
  QMultiHash<int, quint64> sockets;
  QFile file(QStringLiteral("/proc/net/udp"));
  if (!file.open(QIODevice::ReadOnly)) return sockets;
  const QList<QByteArray> lines = file.readAll().split('\n');  // a size of 0: read to the end
  for (qsizetype n = 1; n < lines.size(); ++n) {               // the first is the heading
    const QList<QByteArray> fields = lines[n].simplified().split(' ');
    if (fields.size() < 10) continue;
    const QByteArray local = fields[1];
    sockets.insert(local.mid(local.indexOf(':') + 1).toInt(nullptr, 16), fields[9].toULongLong());
  }
  return sockets;
}

// The local ports of the IPv4 UDP sockets bound now.
inline QSet<int> BoundUdpPorts() {
  const QList<int> ports = UdpSocketsByPort().uniqueKeys();
  return QSet<int>(ports.cbegin(), ports.cend());
}

inline bool UdpPortsBound(int portBase, int count) {
  const QSet<int> bound = BoundUdpPorts();
  for (int port = portBase; port < portBase + count; ++port)
    if (!bound.contains(port)) return false;
  return true;
}

// The inodes of the sockets that process pid holds open.
inline QSet<quint64> SocketInodesOf(qint64 pid) {
  QSet<quint64> inodes;
  const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& fd : QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
    const QString target = QFile::symLinkTarget(folder + QLatin1Char('/') + fd);  // "socket:[inode]"
    const qsizetype open = target.indexOf(QLatin1String("socket:["));
    if (open >= 0) inodes.insert(target.mid(open + 8).chopped(1).toULongLong());
  }
  return inodes;
}

// Every port of the range is bound, each by a socket of process pid: a port that a test
// beside this one holds does not count as the server's own.
inline bool UdpPortsBoundBy(qint64 pid, int portBase, int count) {
  const QMultiHash<int, quint64> sockets = UdpSocketsByPort();
  for (int port = portBase; port < portBase + count; ++port)
    if (!sockets.contains(port)) return false;  // the cheap look first
  const QSet<quint64> own = SocketInodesOf(pid);
  for (int port = portBase; port < portBase + count; ++port) {
    bool owned = false;
    for (auto it = sockets.constFind(port); it != sockets.constEnd() && it.key() == port && !owned; ++it)
      owned = own.contains(it.value());
    if (!owned) return false;
  }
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
