#pragma once
// The relay service on one UDP socket: takes the data servers' RelayStatus, answers the
// displays' RelayLookup and, when asked to, sends each reporting server a RelayDummyRequest.
#include <QObject>
#include <QUdpSocket>
#include <functional>
#include <optional>

#include "relay_table.h"

class RelayService : public QObject {
  Q_OBJECT
 public:
  struct Options {
    QHostAddress bindAddress{QStringLiteral("127.0.0.2")};
    quint16 port = 2435;
    Hash::HashKeys keys;
    int64_t expiryMs = 180000;               // three missed reports
    std::optional<RelayTarget> dummyTarget;  // where a reporting server is asked to send "Dummy"
  };
  using LogSink = std::function<void(const QString&)>;

  RelayService(Options options, RelayTable::Clock clock, LogSink log, QObject* parent = nullptr);

  // Binds the socket; false (with a log line) when the address is taken or not local.
  bool Start();
  quint16 LocalPort() const { return socket_.localPort(); }
  RelayTable& Table() { return table_; }

 private:
  void ReadDatagrams();
  void HandleDatagram(const QNetworkDatagram& datagram);
  void HandleStatus(const RelayTarget& sender, QByteArrayView text);
  void HandleLookup(const QNetworkDatagram& datagram, QByteArrayView text);

  Options options_;
  LogSink log_;
  RelayTable table_;
  QUdpSocket socket_;
};
