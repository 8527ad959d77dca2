/*
 * Receives datagrams on one UDP socket, checks the header and hands the text on by its first
 * letter: a status is stored in the table, a lookup is answered from it. After Start has bound the
 * socket, the work is driven by readyRead, so an event loop must run, and the handlers take one
 * datagram at a time. A message that fails a check is logged and gets no answer.
 */
#include "relay_service.h"

#include <QNetworkDatagram>
#include <QVariant>

namespace {
QString Describe(const RelayTarget& t) { return t.address.toString() + ':' + QString::number(t.port); }
}  // namespace

// The table's expiry is read from options_ because options has been moved from by then; this needs
// options_ to stay declared before table_.
RelayService::RelayService(Options options, RelayTable::Clock clock, LogSink log, QObject* parent)
    : QObject(parent), options_(std::move(options)), log_(std::move(log)), table_(options_.expiryMs, std::move(clock)) {
  connect(&socket_, &QUdpSocket::readyRead, this, &RelayService::ReadDatagrams);
}

bool RelayService::Start() {
  // Shared so that a data server on this host may bind the same port on another address.
  if (!socket_.bind(options_.bindAddress, options_.port, QAbstractSocket::ShareAddress)) {
    log_(QStringLiteral("cannot bind %1:%2: %3")
             .arg(options_.bindAddress.toString())
             .arg(options_.port)
             .arg(socket_.errorString()));
    return false;
  }
  // A server of many units reports in a burst of statuses.
  socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
  // The port is read back from the socket, since with port 0 in the options the system picks one.
  log_(QStringLiteral("relay listening on %1:%2").arg(options_.bindAddress.toString()).arg(socket_.localPort()));
  return true;
}

void RelayService::ReadDatagrams() {
  // One readyRead can stand for several datagrams, and the signal may not come again while some
  // are left unread, so the queue is emptied each time.
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket_.receiveDatagram();
    if (datagram.isValid()) HandleDatagram(datagram);
  }
}

void RelayService::HandleDatagram(const QNetworkDatagram& datagram) {
  const QByteArray bytes = datagram.data();
  // Reduced to plain IPv4, so that an IPv4-mapped IPv6 sender gets the same table key and fits the
  // 8 hex digits of a reply.
  const RelayTarget sender{QHostAddress(datagram.senderAddress().toIPv4Address()),
                           static_cast<quint16>(datagram.senderPort())};
  if (!Hash::CheckFrame(bytes, false, options_.keys)) {
    log_(QStringLiteral("dropped %1 bytes from %2: header does not match").arg(bytes.size()).arg(Describe(sender)));
    return;
  }
  // A view into bytes, valid only during this call; the parsers copy what they keep into QStrings.
  const QByteArrayView text = QByteArrayView(bytes).sliced(Hash::kShortHeaderSize);
  if (text.startsWith('S'))
    HandleStatus(sender, text);
  else if (text.startsWith('D'))
    HandleLookup(datagram, text);
  else
    log_(QStringLiteral("dropped %1 bytes from %2: unknown message").arg(bytes.size()).arg(Describe(sender)));
}

void RelayService::HandleStatus(const RelayTarget& sender, QByteArrayView text) {
  const auto status = ParseRelayStatus(text);
  if (!status) {
    log_(QStringLiteral("dropped status from %1: fields do not add up").arg(Describe(sender)));
    return;
  }
  // A refused status also gets no dummy request, as the return comes before it.
  if (!table_.Update(sender, *status)) {
    log_(QStringLiteral("dropped status from %1: table full").arg(Describe(sender)));
    return;
  }
  log_(QStringLiteral("status from %1: %2 unit(s)").arg(Describe(sender)).arg(status->units.size()));
  // Sent for every accepted status, so a server that reports in three statuses is asked three
  // times.
  if (options_.dummyTarget) {
    const QString firstId = status->units.isEmpty() ? QString() : status->units.first().unitId;
    socket_.writeDatagram(BuildDummyRequest(firstId, *options_.dummyTarget, options_.keys), sender.address,
                          sender.port);
  }
}

void RelayService::HandleLookup(const QNetworkDatagram& datagram, QByteArrayView text) {
  const auto ids = ParseRelayLookup(text);
  if (!ids) {
    log_(QStringLiteral("dropped lookup from %1: not whole unit IDs").arg(datagram.senderAddress().toString()));
    return;
  }
  const QList<RelayTarget> targets = table_.Lookup(*ids);
  // Sent even when targets is empty: a bare header tells the display "no match" at once instead of
  // leaving it to wait.
  socket_.writeDatagram(BuildLookupReply(targets, options_.keys), datagram.senderAddress(),
                        static_cast<quint16>(datagram.senderPort()));
  log_(QStringLiteral("lookup from %1:%2 for %3 unit(s): %4")
           .arg(datagram.senderAddress().toString())
           .arg(datagram.senderPort())
           .arg(ids->size())
           .arg(targets.isEmpty() ? QStringLiteral("no match") : Describe(targets.first())));
}
