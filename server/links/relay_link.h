#pragma once
// The relay link: the server announces its units to the relay service with its RelayStatus
// datagrams one second after start-up and then every minute (relay_messages.h); a list of more
// than 255 units takes several, sent a few milliseconds apart so that a burst of them does not
// overrun the relay's receive buffer. The relay may ask the server to send
// "Dummy" to an address, which is obeyed only when the request comes from the relay host.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "hash_code.h"
#include "record_sinks.h"

class QTimer;
class QUdpSocket;

class RelayLink : public QObject {
  Q_OBJECT
 public:
  struct Config {
    QString relayHost = QStringLiteral("127.0.0.2");  // "Relay Host"
    quint16 relayPort = 2435;                         // "Relay Port"
    QHostAddress localAddress = QHostAddress::AnyIPv4;
    quint16 localPort = 2435;  // the relay socket's own port (0: any)
    int firstIntervalMs = 1000;
    int intervalMs = 60000;
    int statusGapMs = 10;  // between the statuses of one tick
  };

  // unitMacList as start-up registered it; portBase and alertAddress are asked at every status
  // (start-up reads PortBase after the relay has started).
  RelayLink(Config config, QString unitMacList, std::function<int()> portBase, std::function<QString()> alertAddress,
            Hash::HashKeys keys, LogWriter* log = nullptr, QObject* parent = nullptr);

  // Binds the relay socket and starts the timer. Throws RunError when the port cannot be bound.
  void Start();
  void Close();
  quint16 LocalPort() const;

 signals:
  void CaptionChanged(const QString& caption);
  void StatusSent();  // once for every status datagram

 private:
  void Tmr_Notify_Timer();
  void WS_Notify_Error();
  void WS_Notify_DataArrival();
  void SendNextStatus();
  bool Bind();
  bool FromRelayHost(const QHostAddress& sender) const;

  Config config_;
  QString unitMacList_;
  std::function<int()> portBase_;
  std::function<QString()> alertAddress_;
  Hash::HashKeys keys_;
  LogWriter* log_;
  QUdpSocket* socket_;       // WS_Notify
  QUdpSocket* dummySocket_;  // WS_UDP(0): never bound, the system picks its port at the first send
  QTimer* timer_;            // Tmr_Notify
  QTimer* gapTimer_;         // paces the statuses of one tick
  QList<QByteArray> pendingStatuses_;
  QList<QHostAddress> relayAddresses_;
  QString datagramCounter_;  // empty until the first datagram
  bool binding_ = false;
};
