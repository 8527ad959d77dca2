#pragma once
// The unit sockets WS_UDP(1..UnitCount): unit k listens on PortBase + k - 1 (IPv4, any
// address). A socket is made once and kept: a datagram that arrives while the worker runs
// waits in its socket and is read at the socket's next arrival event; each event reads its
// own socket, a bounded batch at a time.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <vector>

class UnitSockets : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(int index, const QByteArray& datagram, const QHostAddress& sender, quint16 port,
                                     const std::function<void(const QByteArray&)>& reply)>;

  static constexpr int kDatagramsPerEvent = 32;

  UnitSockets(int portBase, Handler handler, QObject* parent = nullptr);
  ~UnitSockets() override;

  // Binds sockets 1..count; throws RunError naming the port when one cannot be bound.
  void Open(int count);
  void Close();  // removes every socket
  bool IsOpen() const { return !sockets_.empty(); }
  int Count() const { return static_cast<int>(sockets_.size()); }
  QUdpSocket* Socket(int index) const { return sockets_.at(index - 1).get(); }

  // frmMain.WS_UDP_DataArrival: "remote IP remote IP port state name" of each datagram taken.
  std::function<void(const QString&)> caption;

 private:
  void WS_UDP_DataArrival(int index);
  void WS_UDP_Error(int index);
  void Drain(int index);
  void Bind(int index);

  int portBase_;
  Handler handler_;
  std::vector<std::unique_ptr<QUdpSocket>> sockets_;
  bool busy_ = false;  // frmMain.Busy
};
