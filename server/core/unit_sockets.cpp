#include "unit_sockets.h"

#include <poll.h>

#include <QNetworkDatagram>

#include "run_error.h"

UnitSockets::UnitSockets(int portBase, Handler handler, QObject* parent)
    : QObject(parent), portBase_(portBase), handler_(std::move(handler)) {}

UnitSockets::~UnitSockets() { Close(); }

void UnitSockets::Bind(int index) {
  QUdpSocket* socket = sockets_.at(index - 1).get();
  const int port = portBase_ + index - 1;
  // DontShareAddress: a port that another program holds is an error, not a shared port.
  if (port < 1 || port > 65535 ||
      !socket->bind(QHostAddress::AnyIPv4, static_cast<quint16>(port), QAbstractSocket::DontShareAddress))
    throw RunError(kErrPathFileAccess,
                   QStringLiteral("Address in use: unit port %1 (%2)").arg(port).arg(socket->errorString()));
}

void UnitSockets::Open(int count) {
  Close();
  for (int index = 1; index <= count; ++index) {
    sockets_.push_back(std::make_unique<QUdpSocket>());
    QUdpSocket* socket = sockets_.back().get();
    Bind(index);
    connect(socket, &QUdpSocket::readyRead, this, [this, index] { WS_UDP_DataArrival(index); });
    connect(socket, &QUdpSocket::errorOccurred, this, [this, index] { WS_UDP_Error(index); });
  }
  pollFds_.assign(sockets_.size(), pollfd{});
}

void UnitSockets::Close() {
  for (auto& socket : sockets_) {
    socket->disconnect(this);
    socket->close();
  }
  sockets_.clear();
  pollFds_.clear();
}

bool UnitSockets::Drain(int index) {
  bool took = false;
  // Looked up on every turn: the handler may close the sockets (the program is ending).
  while (index <= Count() && Socket(index)->hasPendingDatagrams()) {
    QUdpSocket* socket = Socket(index);
    const QNetworkDatagram datagram = socket->receiveDatagram();
    took = true;
    if (!datagram.isValid()) continue;  // read failed: nothing to hand over
    const QHostAddress sender = datagram.senderAddress();
    const quint16 port = static_cast<quint16>(datagram.senderPort());
    if (caption)
      caption(sender.toString() + QLatin1Char(' ') + sender.toString() + QLatin1Char(' ') + QString::number(port) +
              QStringLiteral(" 1 Open"));
    handler_(index, datagram.data(), sender, port,
             [socket, sender, port](const QByteArray& reply) { socket->writeDatagram(reply, sender, port); });
  }
  return took;
}

void UnitSockets::WS_UDP_DataArrival(int index) {
  if (busy_) return;  // taken by the running worker before it goes idle
  busy_ = true;
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{busy_};
  Drain(index);
  // Before idling, take whatever waits on any unit socket: one poll over all of them.
  for (;;) {
    const int count = Count();
    if (count == 0) break;
    for (int i = 0; i < count; ++i)
      pollFds_[i] = pollfd{static_cast<int>(Socket(i + 1)->socketDescriptor()), POLLIN, 0};
    if (::poll(pollFds_.data(), pollFds_.size(), 0) <= 0) break;
    bool took = false;
    for (int i = 0; i < count && i < Count(); ++i)
      if (pollFds_[i].revents & POLLIN) took |= Drain(i + 1);
    if (!took) break;
  }
}

void UnitSockets::WS_UDP_Error(int index) {
  // A datagram socket stays usable after most errors (an ICMP report, a failed send); only a
  // socket that lost its binding is bound again, so nothing waiting in it is dropped.
  if (index > Count()) return;
  QUdpSocket* socket = Socket(index);
  if (socket->state() == QAbstractSocket::BoundState) return;
  socket->close();
  try {
    Bind(index);
  } catch (const RunError&) {
  }
}
