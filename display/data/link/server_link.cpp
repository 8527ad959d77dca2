// The server link of the main window: the relay lookup, the reset probe and the data
// connection, each failure a retry prompt whose "Retry" restarts the whole chain.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include "data/intake/intake_state.h"
#include "data/link/link_formats.h"
#include "data/link/link_notice.h"
#include "data/link/server_link_state.h"
#include "data/module1_data.h"
#include "data/unit_id.h"
#include "data/unit_menus.h"
#include "hash_settings.h"
#include "message_sink.h"
#include "settings_store.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

QString WebSite() { return Library::GetStartup(QStringLiteral("Web Site"), QStringLiteral("127.0.0.1:18780")); }

// The data connection closed or reset by the server (the number a closed stream reads with).
constexpr int kConnectionClosed = 10054;
constexpr qint64 kDataReadBuffer = 4 << 20;

// Live data may pause for hours; a peer that is gone shows only when the kernel's probes of
// the idle connection go unanswered (about two minutes here).
void KeepProbing(QTcpSocket& socket) {
  socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  const int fd = static_cast<int>(socket.socketDescriptor());
  const int idleSeconds = 60, intervalSeconds = 10, probes = 6;
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

QTimer* OneShot(QObject* parent, std::function<void()> onTimeout) {
  auto* timer = new QTimer(parent);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, parent, std::move(onTimeout));
  return timer;
}

}  // namespace

void formMain::ConnectServerLink() {
  if (!Link) {
    Link = std::make_shared<ServerLinkState>();
    WS_Client_A = new QUdpSocket(this);
    WS_Client_B = new QTcpSocket(this);
    WS_Client_C = new QTcpSocket(this);
    ServerLinkState& link = *Link;
    link.lookupTimer = OneShot(this, [this] {
      Link->awaitingReply = false;  // a reply after the time-out is late: the retry looks up again
      WS_Client_A_Error(10060, QStringLiteral("Connection timed out"));
    });
    link.probeTimer = OneShot(this, [this] {
      WS_Client_B->abort();
      WS_Client_B_Error(10060, QStringLiteral("Connection timed out"));
    });
    link.dataTimer = OneShot(this, [this] {
      // Bytes that wait for a batch to end are no silence of the server.
      if (Link->requestSent && (Intake->inBatch || !Intake->pending.isEmpty() || WS_Client_C->bytesAvailable() > 0)) {
        Link->dataTimer->start(Module1::ReplyTimeoutMs);
        return;
      }
      WS_Client_C->abort();
      WS_Client_C_Error(10060, QStringLiteral("Connection timed out"));
    });
    connect(WS_Client_A, &QUdpSocket::readyRead, this, [this] { WS_Client_A_DataArrival(); });
    // Errors are handled from a queued call of their own chain: a prompt never runs inside a
    // socket's signal, and a restart in between makes the old chain's errors moot.
    const auto queueError = [this](QAbstractSocket* socket, void (formMain::*handler)(int, const QString&)) {
      connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket, handler](QAbstractSocket::SocketError e) {
        if (socket == WS_Client_A && Link->sending) return;
        // A server that closes or resets the data connection is handled once the bytes before
        // the close are taken; our own abort (a restart, the shutdown) raises no error.
        const bool closed = socket == WS_Client_C && e == QAbstractSocket::RemoteHostClosedError;
        const auto act = closed ? &formMain::WS_Client_C_Closed : handler;
        const int number = closed ? kConnectionClosed : LinkFormats::SocketErrorNumber(e);
        const QString description = socket->errorString();
        const unsigned generation = Link->generation;
        if (socket == WS_Client_B) Link->probeTimer->stop();
        if (socket == WS_Client_C) Link->dataTimer->stop();
        QMetaObject::invokeMethod(
            this,
            [this, act, number, description, generation] {
              if (Link->generation == generation) (this->*act)(number, description);
            },
            Qt::QueuedConnection);
      });
    };
    queueError(WS_Client_A, &formMain::WS_Client_A_Error);
    queueError(WS_Client_B, &formMain::WS_Client_B_Error);
    queueError(WS_Client_C, &formMain::WS_Client_C_Error);
    connect(WS_Client_B, &QTcpSocket::connected, this, [this] { WS_Client_B_Connect(); });
    connect(WS_Client_C, &QTcpSocket::connected, this, [this] { WS_Client_C_Connect(); });
    connect(WS_Client_C, &QTcpSocket::readyRead, this, [this] { WS_Client_C_DataArrival(); });
    // Bytes wait in a bounded buffer while a batch runs; beyond it TCP holds the server back.
    WS_Client_C->setReadBufferSize(kDataReadBuffer);
  }
  ServerLinkState& link = *Link;
  ++link.generation;
  link.lookupTimer->stop();
  link.probeTimer->stop();
  link.dataTimer->stop();
  WS_Client_A->abort();
  WS_Client_B->abort();
  WS_Client_C->abort();
  ResetIntake();
  link.awaitingReply = false;
  link.requestSent = false;
  LinkNotice::Hide(*this);

  link.keys = Intake->keys;  // read by ResetIntake
  const QString host = Library::GetStartup(QStringLiteral("Relay Host"), QStringLiteral("127.0.0.2"));
  link.relayPort =
      static_cast<quint16>(Library::GetStartup(QStringLiteral("Relay Port"), QStringLiteral("2435")).toUInt());
  link.relayAddress = QHostAddress(host);
  if (link.relayAddress.isNull()) {
    const QList<QHostAddress> found = QHostInfo::fromName(host).addresses();
    for (const QHostAddress& a : found)
      if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        link.relayAddress = a;
        break;
      }
  }
  WS_Client_A->bind(QHostAddress::AnyIPv4, 0);
  link.lookups = LinkFormats::RelayLookups(Module1::IDList, link.keys);
  link.lookupNext = 0;
  SendNextLookup();
}

bool formMain::SendNextLookup() {
  ServerLinkState& link = *Link;
  if (link.lookupNext >= link.lookups.size()) return false;
  SendServerLink(link.lookups[link.lookupNext++]);
  return true;
}

void formMain::SendServerLink(const QByteArray& Text) {
  if (Module1::Closing) return;
  ServerLinkState& link = *Link;
  int number = 0;
  QString description;
  if (link.relayAddress.isNull()) {
    number = 11001;
    description = QStringLiteral("Host not found");
  } else {
    link.sending = true;
    const qint64 sent = WS_Client_A->writeDatagram(Text, link.relayAddress, link.relayPort);
    link.sending = false;
    if (sent != Text.size()) {
      number = LinkFormats::SocketErrorNumber(WS_Client_A->error());
      description = WS_Client_A->errorString();
    }
  }
  if (number == 0) {
    link.awaitingReply = true;
    link.lookupTimer->start(Module1::LookupTimeoutMs);
    return;
  }
  const QString code = QStringLiteral("%1/%2").arg(number == 10014 ? 90721 : 90722).arg(number);
  const QString message = LinkFormats::SendFailureMessage(number, description);
  const unsigned generation = link.generation;
  QMetaObject::invokeMethod(
      this,
      [this, code, message, generation] {
        if (Link->generation == generation && AskRetryAfterError(code, message)) ConnectServerLink();
      },
      Qt::QueuedConnection);
}

void formMain::WS_Client_A_DataArrival() {
  ServerLinkState& link = *Link;
  while (WS_Client_A->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = WS_Client_A->receiveDatagram();
    // Only the relay answers; anything else is read and dropped.
    if (QHostAddress(datagram.senderAddress().toIPv4Address()) != link.relayAddress ||
        datagram.senderPort() != link.relayPort)
      continue;
    // Copies of the answer, late ones and a flood are dropped until the next lookup.
    if (!link.awaitingReply) continue;
    const QByteArray reply = datagram.data();
    const LinkFormats::RelayReply read = LinkFormats::ReadRelayReply(reply, link.relayPromptOpen, link.keys);
    // A reply of a wrong length after the relay's prompt is ignored; it answers nothing.
    if (read.kind == LinkFormats::RelayReply::WrongLength && link.relayPromptOpen) continue;
    link.awaitingReply = false;
    link.lookupTimer->stop();
    // A part of a long lookup that no server holds: the next part may find one.
    const bool empty = read.kind == LinkFormats::RelayReply::NoMatch || read.kind == LinkFormats::RelayReply::NoAddress;
    if (empty && SendNextLookup()) continue;
    switch (read.kind) {
      case LinkFormats::RelayReply::NoMatch:
      case LinkFormats::RelayReply::WrongLength: {
        if (link.relayPromptOpen) break;
        link.relayPromptOpen = true;
        const bool noMatch = read.kind == LinkFormats::RelayReply::NoMatch;
        const QString code = noMatch ? QStringLiteral("634298") : QStringLiteral("166308");
        const QString message =
            noMatch ? LinkFormats::NoMatchMessage(WebSite()) : LinkFormats::WrongLengthMessage(reply.size(), WebSite());
        QMetaObject::invokeMethod(
            this,
            [this, code, message] {
              if (AskRetryAfterError(code, message)) {
                ConnectServerLink();
                Link->relayPromptOpen = false;
              }
            },
            Qt::QueuedConnection);
        break;
      }
      case LinkFormats::RelayReply::HashMismatch:
        if (lblCaption)
          lblCaption->setText(
              QStringLiteral("Error: HashCode mismatch; should be ") + StrToHex(QByteArrayView(reply).first(6)) +
              QStringLiteral(", not ") +
              StrToHex(Hash::HashCode((Module1::FirstMUID.toLatin1() + reply.mid(6)), false, link.keys)));
        break;
      case LinkFormats::RelayReply::NoAddress:
        QMetaObject::invokeMethod(
            this, [] { ShowMessage(LinkFormats::NoAddressMessage(), QStringLiteral("wandorel")); },
            Qt::QueuedConnection);
        break;
      case LinkFormats::RelayReply::Address:
        Module1::HomeServerIP = read.address;
        if (lblCaption)
          lblCaption->setText(QStringLiteral("IP Address of Home Server = ") + Module1::HomeServerIP +
                              QStringLiteral(", Port Number = ") + QString::number(Module1::PortBase - 2));
        WS_Client_B->abort();
        WS_Client_B->connectToHost(QHostAddress(Module1::HomeServerIP), static_cast<quint16>(Module1::PortBase - 2));
        link.probeTimer->start(Module1::ConnectTimeoutMs);
        break;
    }
  }
}

void formMain::WS_Client_B_Connect() {
  Link->probeTimer->stop();
  WS_Client_C->abort();
  ResetIntake();
  WS_Client_C->connectToHost(QHostAddress(Module1::HomeServerIP), static_cast<quint16>(Module1::PortBase - 1));
  Link->dataTimer->start(Module1::ConnectTimeoutMs);
  WS_Client_B->abort();
}

void formMain::WS_Client_C_Connect() {
  Link->dataTimer->stop();
  Link->requestSent = false;
  if (Module1::MUCount < 1) return;
  QStringList ids;
  const std::vector<UnitMenuEntry> units = UnitMenus().entries ? UnitMenus().entries() : std::vector<UnitMenuEntry>{};
  for (int s = 1; s <= Module1::MUCount; ++s) {
    const int menuIndex = Module1::MUMenuIndex[static_cast<size_t>(s)];
    if (menuIndex < 1 || menuIndex > static_cast<int>(units.size())) continue;
    const QString id = units[static_cast<size_t>(menuIndex) - 1].tag.mid(1, 12);
    if (IsUnitId(id)) ids << id;  // the others were reported by EnumerateMUs
  }
  if (ids.isEmpty()) return;
  const QDateTime start = DTP[0] ? DTP[0]->dateTime() : Module1::StartDate;
  const QDateTime end = DTP[1] ? DTP[1]->dateTime() : Module1::EndDate;
  WS_Client_C->write(LinkFormats::DisplayRequest(ids, start, end, Module1::UtcBias));
  Link->requestSent = true;
  Link->replyFrames = ids.size();
  Link->framesAtRequest = Intake->framesTaken;
  // A server that takes the request and never answers, or a peer that is gone without a word,
  // is a failure too: the reply is timed (WatchReply), and the idle connection is probed.
  Link->dataTimer->start(Module1::ReplyTimeoutMs);
  KeepProbing(*WS_Client_C);
}

void formMain::WS_Client_C_DataArrival() {
  // The batch's end calls in too, maybe with nothing to read: only bytes restart the watch.
  const bool byteCame = WS_Client_C->bytesAvailable() > 0;
  // While a batch runs (a message box, a fit waiting for the page) the bytes stay in the
  // socket; the batch's end reads them. Qt does not signal again for bytes that came in the
  // meantime, so everything the socket holds is taken before returning.
  while (WS_Client_C->bytesAvailable() > 0 && !Module1::Closing && !(Intake && Intake->inBatch)) {
    const QByteArray data = WS_Client_C->readAll();
    DataProcess(data.size(), data);
  }
  WatchReply(byteCame);
}

bool formMain::ReplyOutstanding() const {
  if (!Link->requestSent) return false;
  return Intake->framesTaken - Link->framesAtRequest < Link->replyFrames || Intake->Holds();
}

void formMain::WatchReply(bool ByteCame) {
  if (!Link->requestSent) return;
  // Live data may pause for hours between frames; a history reply not yet whole, or a frame
  // begun and not ended, may not: the reply time-out without a byte is a failure.
  if (!ReplyOutstanding()) {
    Link->dataTimer->stop();
    return;
  }
  if (ByteCame || !Link->dataTimer->isActive()) Link->dataTimer->start(Module1::ReplyTimeoutMs);
}

void formMain::WS_Client_C_Closed(int Number, const QString& Description) {
  // What came before the close is taken first: whether the reply was whole decides.
  if (Intake->inBatch || Intake->Holds() || WS_Client_C->bytesAvailable() > 0) {
    if (!Intake->inBatch && WS_Client_C->bytesAvailable() > 0) WS_Client_C_DataArrival();
    if (Intake->inBatch || Intake->pending.size() > 0 || WS_Client_C->bytesAvailable() > 0) {
      const unsigned generation = Link->generation;
      QTimer::singleShot(50, this, [this, generation, Number, Description] {
        if (Link->generation == generation) WS_Client_C_Closed(Number, Description);
      });
      return;
    }
  }
  Link->dataTimer->stop();
  // A reply cut short is a failure.
  if (ReplyOutstanding()) {
    WS_Client_C_Error(Number, Description);
    return;
  }
  // After the reply, the server closes a display's link when another display takes it
  // (newest wins). Taking it back by ourselves would take it from that display, which would
  // then take it back in turn: the notice waits for the user instead.
  Module1::Trace(QStringLiteral("WS_Client_C closed by the server after its reply: %1").arg(Description));
  Link->requestSent = false;
  LinkNotice::Show(*this);
}

void formMain::WS_Client_A_Error(int Number, const QString& Description) {
  Link->lookupTimer->stop();
  if (AskRetryAfterError(QStringLiteral("843898/%1").arg(Number), QStringLiteral("\r\n\r\n") + Description))
    ConnectServerLink();
}

void formMain::WS_Client_B_Error(int Number, const QString& Description) {
  Link->probeTimer->stop();
  QString code, message;
  if (Number == 10060) {
    code = QStringLiteral("855711/10060");
    message = LinkFormats::ProbeTimeOutMessage();
  } else if (Number == 10061) {
    code = QStringLiteral("855712/10061");
    message = LinkFormats::ProbeRefusedMessage(WebSite());
  } else {
    code = QStringLiteral("855713/%1").arg(Number);
    message = LinkFormats::SocketMessage(QStringLiteral("WS_Client_B"), Description, Number);
  }
  if (AskRetryAfterError(code, message)) ConnectServerLink();
}

void formMain::WS_Client_C_Error(int Number, const QString& Description) {
  Module1::Trace(QStringLiteral("WS_Client_C Error # %1: %2").arg(Number).arg(Description));
  Link->dataTimer->stop();
  if (AskRetryAfterError(QStringLiteral("855713/%1").arg(Number),
                         LinkFormats::SocketMessage(QStringLiteral("WS_Client_C"), Description, Number)))
    ConnectServerLink();
}

void formMain::CloseServerLink() {
  if (!Link) return;
  ++Link->generation;
  Link->awaitingReply = false;
  Link->requestSent = false;
  Link->lookupTimer->stop();
  Link->probeTimer->stop();
  Link->dataTimer->stop();
  WS_Client_A->abort();
  WS_Client_B->abort();
  WS_Client_C->abort();
}
