#pragma once
// Plays a set of mobile units against a data server: each unit has its own UDP socket and
// sends to PortBase + k - 1, k its place in the unit list; one packet in flight a unit, sent
// again after ackTimeoutMs and dropped after maxSends sends.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <memory>
#include <vector>

#include "unit_session.h"

struct UnitSpec {
  QString unitId;
  int place = 1;
};

struct SimulatorOptions {
  QHostAddress server{QHostAddress::LocalHost};
  int portBase = 18801;
  QList<UnitSpec> units;
  PacketPlan plan;
  QDateTime startUtc;  // time of each unit's first record
  int secondsPerRecord = 5;
  int fixesPerSecond = 1;  // fixes sharing each record time
  int intervalMs = 0;      // pause between a unit's packets; 0: next as soon as answered
  int ackTimeoutMs = 500;
  int maxSends = 5;
  int durationMs = 0;                 // 0: until every unit has sent its packets
  bool anyReplyAcknowledges = false;  // echo peer
  uint32_t seed = 1;
  Hash::HashKeys keys;
};

struct AcknowledgedPacket {
  QString unitId;
  int packetNo = 0;
  uint8_t passByte = 0;
  QList<DPRecord> records;
};

struct SimulatorStats {
  int64_t datagramsSent = 0;
  int64_t retransmissions = 0;
  int64_t packetsAcknowledged = 0;
  int64_t recordsAcknowledged = 0;
  int64_t partialsAnswered = 0;
  int64_t packetsDropped = 0;  // never acknowledged after maxSends
  int64_t elapsedMs = 0;
};

class UnitSimulator : public QObject {
  Q_OBJECT
 public:
  explicit UnitSimulator(SimulatorOptions options, QObject* parent = nullptr);

  // Binds the unit sockets and sends the first packets; false when a socket cannot be bound.
  bool Start();
  bool Finished() const { return finished_; }
  const SimulatorStats& Stats() const { return stats_; }
  const QList<AcknowledgedPacket>& Acknowledged() const { return acknowledged_; }
  QString SummaryLine() const;

 signals:
  void finished();

 private:
  struct Unit {
    std::unique_ptr<UnitSession> session;
    std::unique_ptr<QUdpSocket> socket;
    int64_t nextSendMs = 0;
  };

  void Read(Unit& unit);
  void SendNext(Unit& unit);
  void Send(Unit& unit);
  void Tick();
  void CheckFinished();
  void Finish();

  SimulatorOptions options_;
  std::vector<Unit> units_;
  QTimer tick_;
  QElapsedTimer clock_;
  SimulatorStats stats_;
  QList<AcknowledgedPacket> acknowledged_;
  bool finished_ = false;
};
