#pragma once
// The unit sockets WS_UDP(1..UnitCount): unit k listens on PortBase + k - 1 (IPv4, at the
// server's listen address). A socket is made once and kept: a datagram that arrives while the worker runs
// waits in its socket and is read at the next turn.
//
// Every turn of the event loop takes what waits on all sockets at once (one readiness wait
// over all of them, a bounded number of datagrams per socket and per turn, so a unit that
// floods its port holds neither the other sockets nor the display link and the timers), hands
// the batch to the worker in arrival order, and sends the worker's replies together.
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "unit_arrival.h"

class QSocketNotifier;

class UnitSockets : public QObject {
  Q_OBJECT
 public:
  using SendAcks = std::function<void(const std::vector<UnitAck>&)>;
  using Handler = std::function<void(const std::vector<UnitArrival>& batch, const SendAcks& send)>;

  static constexpr int kDatagramsPerEvent = 32;  // from one socket in one turn
  static constexpr int kDatagramsPerTurn = 256;  // from all sockets in one turn

  UnitSockets(int portBase, const QHostAddress& address, Handler handler, QObject* parent = nullptr);
  ~UnitSockets() override;

  // Binds sockets 1..count; throws RunError naming the port when one cannot be bound.
  void Open(int count);
  void Close();  // removes every socket
  bool IsOpen() const { return !fds_.empty(); }
  int Count() const { return static_cast<int>(fds_.size()); }
  int LocalPort(int index) const;

  // frmMain.WS_UDP_DataArrival: "remote IP remote IP port state name" of the last datagram taken.
  std::function<void(const QString&)> caption;

 private:
  void WS_UDP_DataArrival();
  void Bind(int index, int count);
  void Send(const std::vector<UnitArrival>& batch, const std::vector<UnitAck>& acks);

  int portBase_;
  quint32 address_;  // IPv4, host order
  Handler handler_;
  int epoll_ = -1;
  std::vector<int> fds_;  // socket of unit k at k - 1
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<char> buffer_;  // receive buffers, one maximal datagram each
  bool busy_ = false;         // frmMain.Busy
};
