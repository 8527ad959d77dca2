#include "unit_sockets.h"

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
}

void UnitSockets::Close() {
  for (auto& socket : sockets_) {
    socket->disconnect(this);
    socket->close();
  }
  sockets_.clear();
}

void UnitSockets::Drain(int index) {
  // Looked up on every turn: the handler may close the sockets (the program is ending).
  // A bounded batch per event: a unit that floods its port must not hold the other sockets,
  // the display link and the timers. Every read switches the socket's notifier on again, so
  // what is left gets the next event.
  for (int taken = 0; taken < kDatagramsPerEvent && index <= Count() && Socket(index)->hasPendingDatagrams(); ++taken) {
    QUdpSocket* socket = Socket(index);
    const QNetworkDatagram datagram = socket->receiveDatagram();
    if (!datagram.isValid()) return;  // read failed: the next event tries again
    const QHostAddress sender = datagram.senderAddress();
    const quint16 port = static_cast<quint16>(datagram.senderPort());
    if (caption)
      caption(sender.toString() + QLatin1Char(' ') + sender.toString() + QLatin1Char(' ') + QString::number(port) +
              QStringLiteral(" 1 Open"));
    handler_(index, datagram.data(), sender, port,
             [socket, sender, port](const QByteArray& reply) { socket->writeDatagram(reply, sender, port); });
  }
}

void UnitSockets::WS_UDP_DataArrival(int index) {
  // Each socket is read only from its own arrival event. Reading another socket's datagrams
  // from here would leave that socket's read notifier switched off once its own event finds
  // nothing, and its next datagram would then wait unseen. Every socket with a datagram
  // waiting gets its event in the same pass of the event loop, so nothing is left behind.
  if (busy_) {
    // The worker is already running (a nested event loop): come back once it is idle.
    QMetaObject::invokeMethod(
        this, [this, index] { WS_UDP_DataArrival(index); }, Qt::QueuedConnection);
    return;
  }
  busy_ = true;
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{busy_};
  Drain(index);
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
