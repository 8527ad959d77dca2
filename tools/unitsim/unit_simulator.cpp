/*
 * Drives one session and one socket per unit from a single thread. Replies arrive through Read,
 * which settles the packet in flight and starts the next; Tick covers what no reply triggers,
 * namely timeouts and pauses that have run out. Both end in CheckFinished, which stops the run
 * once and emits finished.
 */
#include "unit_simulator.h"

#include <QNetworkDatagram>

UnitSimulator::UnitSimulator(SimulatorOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  tick_.setInterval(10);
  connect(&tick_, &QTimer::timeout, this, &UnitSimulator::Tick);
}

bool UnitSimulator::Start() {
  // For a loopback server the units bind to that same address; otherwise the system picks the
  // interface.
  const QHostAddress local = options_.server.isLoopback() ? options_.server : QHostAddress(QHostAddress::AnyIPv4);
  units_.reserve(options_.units.size());
  // Each unit gets the next seed, so tracks differ between units but repeat from run to run.
  uint32_t seed = options_.seed;
  for (const UnitSpec& spec : options_.units) {
    Unit unit;
    unit.session = std::make_unique<UnitSession>(
        spec.unitId, spec.place, options_.plan,
        TrackGenerator(seed++, options_.startUtc, options_.secondsPerRecord, options_.fixesPerSecond), options_.keys);
    unit.socket = std::make_unique<QUdpSocket>();
    if (!unit.socket->bind(local, 0)) return false;
    units_.push_back(std::move(unit));
  }
  // A second loop, because the handlers keep pointers into units_: the vector must not grow or
  // move its elements from here on.
  for (Unit& unit : units_) {
    QUdpSocket* socket = unit.socket.get();
    Unit* self = &unit;
    connect(socket, &QUdpSocket::readyRead, this, [this, self] { Read(*self); });
  }
  // The clock has to run before SendNext, which reads it.
  clock_.start();
  tick_.start();
  for (Unit& unit : units_) SendNext(unit);
  CheckFinished();
  return true;
}

// Needs a packet in flight. MarkSent restarts the wait for the answer, on repeats as well.
void UnitSimulator::Send(Unit& unit) {
  const quint16 port = static_cast<quint16>(options_.portBase + unit.session->Place() - 1);
  unit.socket->writeDatagram(unit.session->Packet().datagram, options_.server, port);
  unit.session->MarkSent(clock_.elapsed());
  ++stats_.datagramsSent;
}

// Does nothing if the time is up, the pause is still running or the session has no packet to give;
// Tick asks again later.
void UnitSimulator::SendNext(Unit& unit) {
  if (finished_ || (options_.durationMs > 0 && clock_.elapsed() >= options_.durationMs)) return;
  if (clock_.elapsed() < unit.nextSendMs) return;
  if (!unit.session->Start()) return;
  Send(unit);
}

void UnitSimulator::Read(Unit& unit) {
  while (unit.socket->hasPendingDatagrams()) {
    const QByteArray bytes = unit.socket->receiveDatagram().data();
    if (finished_ || !unit.session->InFlight()) continue;
    // A copy, because OnReply clears the packet in flight, while its records and send time are
    // still needed below.
    const OutgoingPacket packet = unit.session->Packet();
    switch (unit.session->OnReply(bytes, options_.anyReplyAcknowledges)) {
      case UnitSession::Reply::Acknowledged:
        ++stats_.packetsAcknowledged;
        stats_.recordsAcknowledged += packet.fields.records.size();
        if (!options_.anyReplyAcknowledges)
          acknowledged_.append(
              {packet.fields.unitId, packet.fields.packetNo, packet.fields.passByte, packet.fields.records});
        break;
      case UnitSession::Reply::PartialAnswered:
        ++stats_.partialsAnswered;
        break;
      case UnitSession::Reply::Ignored:
        // Goes on with the next datagram, leaving the packet in flight and its timeout untouched.
        continue;
    }
    // The pause counts from the last send, not from the answer: sent at 1000 with an interval of
    // 200, the next packet is due at 1200, or at once if the answer comes later.
    unit.nextSendMs = packet.lastSendMs + options_.intervalMs;
    SendNext(unit);
  }
  CheckFinished();
}

void UnitSimulator::Tick() {
  const int64_t now = clock_.elapsed();
  for (Unit& unit : units_) {
    if (unit.session->InFlight()) {
      if (now - unit.session->Packet().lastSendMs < options_.ackTimeoutMs) continue;
      if (unit.session->RetryOrDrop(options_.maxSends)) {
        ++stats_.retransmissions;
        Send(unit);
      } else {
        ++stats_.packetsDropped;
        // No pause applies here, as nextSendMs still holds the time from before the dropped
        // packet.
        SendNext(unit);
      }
    } else {
      SendNext(unit);
    }
  }
  CheckFinished();
}

void UnitSimulator::CheckFinished() {
  if (finished_) return;
  // When the time is up the run ends even with packets in flight, and these are not counted as
  // dropped.
  const bool timeUp = options_.durationMs > 0 && clock_.elapsed() >= options_.durationMs;
  bool allDone = true;
  for (const Unit& unit : units_) allDone = allDone && unit.session->Done();
  if (timeUp || allDone) Finish();
}

void UnitSimulator::Finish() {
  // Set before the signal, so a slot already sees Finished() as true and a later CheckFinished
  // does not emit again.
  finished_ = true;
  tick_.stop();
  stats_.elapsedMs = clock_.elapsed();
  emit finished();
}

QString UnitSimulator::SummaryLine() const {
  // At least 1 ms, so the rates never divide by zero. 18 packets in 500 ms give 36.0 per second.
  const double seconds = std::max<int64_t>(1, stats_.elapsedMs) / 1000.0;
  return QStringLiteral(
             "unitsim: units=%1 sent=%2 retransmitted=%3 acknowledged=%4 records=%5 partial_answered=%6 "
             "dropped=%7 seconds=%8 packets_per_s=%9 records_per_s=%10")
      .arg(units_.size())
      .arg(stats_.datagramsSent)
      .arg(stats_.retransmissions)
      .arg(stats_.packetsAcknowledged)
      .arg(stats_.recordsAcknowledged)
      .arg(stats_.partialsAnswered)
      .arg(stats_.packetsDropped)
      .arg(seconds, 0, 'f', 3)
      .arg(stats_.packetsAcknowledged / seconds, 0, 'f', 1)
      .arg(stats_.recordsAcknowledged / seconds, 0, 'f', 1);
}
