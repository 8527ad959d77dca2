#include "relay_link.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include "relay_messages.h"
#include "run_error.h"

RelayLink::RelayLink(Config config, QString unitMacList, std::function<int()> portBase,
                     std::function<QString()> alertAddress, Hash::HashKeys keys, LogWriter* log, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      unitMacList_(std::move(unitMacList)),
      portBase_(std::move(portBase)),
      alertAddress_(std::move(alertAddress)),
      keys_(keys),
      log_(log),
      socket_(new QUdpSocket(this)),
      dummySocket_(new QUdpSocket(this)),
      timer_(new QTimer(this)),
      gapTimer_(new QTimer(this)) {
  gapTimer_->setSingleShot(true);
  connect(gapTimer_, &QTimer::timeout, this, &RelayLink::SendNextStatus);
  const QHostAddress literal(config_.relayHost);
  if (!literal.isNull()) relayAddresses_.append(literal);
  connect(timer_, &QTimer::timeout, this, &RelayLink::Tmr_Notify_Timer);
  connect(socket_, &QUdpSocket::readyRead, this, &RelayLink::WS_Notify_DataArrival);
  connect(socket_, &QUdpSocket::errorOccurred, this, &RelayLink::WS_Notify_Error);
}

void RelayLink::Start() {
  if (!Bind())
    throw RunError(kErrPathFileAccess,
                   QStringLiteral("Cannot bind relay port %1: %2").arg(config_.localPort).arg(socket_->errorString()));
  timer_->start(config_.firstIntervalMs);
}

void RelayLink::Close() {
  timer_->stop();
  gapTimer_->stop();
  pendingStatuses_.clear();
  socket_->close();
}

quint16 RelayLink::LocalPort() const { return socket_->localPort(); }

bool RelayLink::Bind() {
  if (socket_->state() == QAbstractSocket::BoundState) return true;
  // A failed bind reports itself through the error event, whose answer is to bind again: the
  // failure is the caller's to handle here, or the two would call each other without end.
  binding_ = true;
  // Shared, so that a relay service on the same machine (on its own loopback address) can use
  // the same port number.
  const bool bound = socket_->bind(config_.localAddress, config_.localPort,
                                   QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
  binding_ = false;
  return bound;
}

void RelayLink::Tmr_Notify_Timer() {
  timer_->setInterval(config_.intervalMs);
  std::optional<QList<QByteArray>> statuses =
      RelayMessages::BuildStatuses(unitMacList_, portBase_(), alertAddress_ ? alertAddress_() : QString(), keys_);
  if (!statuses) return;  // does not fit its fields; tried again next time
  // Statuses of the last tick still waiting are replaced by the fresh ones.
  pendingStatuses_ = std::move(*statuses);
  gapTimer_->stop();
  const QHostAddress literal(config_.relayHost);
  if (!literal.isNull()) {
    SendNextStatus();
    return;
  }
  // A host name: look it up without holding the intake.
  QHostInfo::lookupHost(config_.relayHost, this, [this](const QHostInfo& info) {
    QList<QHostAddress> v4;
    for (const QHostAddress& a : info.addresses())
      if (a.protocol() == QAbstractSocket::IPv4Protocol) v4.append(a);
    if (v4.isEmpty()) return;
    relayAddresses_ = v4;
    SendNextStatus();
  });
}

void RelayLink::SendNextStatus() {
  if (pendingStatuses_.isEmpty() || relayAddresses_.isEmpty() || !Bind()) return;
  const QByteArray status = pendingStatuses_.takeFirst();
  // A failed send loses this status only; the others still go out.
  if (socket_->writeDatagram(status, relayAddresses_.first(), config_.relayPort) == status.size()) emit StatusSent();
  if (!pendingStatuses_.isEmpty()) gapTimer_->start(config_.statusGapMs);
}

void RelayLink::WS_Notify_Error() {
  if (binding_) return;
  socket_->close();
  Bind();  // when the port is taken meanwhile, the next status binds again
}

bool RelayLink::FromRelayHost(const QHostAddress& sender) const {
  for (const QHostAddress& a : relayAddresses_)
    if (a.isEqual(sender, QHostAddress::TolerantConversion)) return true;
  return false;
}

void RelayLink::WS_Notify_DataArrival() {
  while (socket_->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket_->receiveDatagram();
    if (!datagram.isValid()) {
      emit CaptionChanged(datagramCounter_ + QStringLiteral(": Error"));
      return;
    }
    const QByteArray bytes = datagram.data();
    RelayMessages::DummyTarget target;
    const RelayMessages::DummyParse parse = RelayMessages::ParseDummyRequest(bytes, keys_, &target);
    QString refusal;
    if (parse == RelayMessages::DummyParse::Refused)
      refusal = QStringLiteral("address or port not hexadecimal");
    else if (parse == RelayMessages::DummyParse::Ok && !FromRelayHost(datagram.senderAddress()))
      refusal = QStringLiteral("not from the relay host (") + datagram.senderAddress().toString() + QLatin1Char(')');
    else if (parse == RelayMessages::DummyParse::Ok)
      dummySocket_->writeDatagram(RelayMessages::kDummy, 5, target.address, target.port);
    if (!refusal.isEmpty() && log_) {
      QString line = QStringLiteral("RelayDummyRequest refused: ") + refusal;
      log_->WriteToLog(line);
    }
    datagramCounter_ = QString::number(datagramCounter_.toLongLong() + 1);
    emit CaptionChanged(datagramCounter_ + QStringLiteral(": ") + QString::number(bytes.size()) +
                        QStringLiteral(" byte(s) received"));
  }
}
