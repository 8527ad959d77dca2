#pragma once
// A unit of the end-to-end load tests: one packet in flight on loopback, sent again every
// 100 ms until acknowledged; it keeps what the server acknowledged.
#include <QElapsedTimer>
#include <QList>

#include "server_process.h"
#include "test_records.h"
#include "unit_packet.h"

// One unit with one packet in flight. Packets hold 36 records two seconds apart; every fifth
// packet fills the odd seconds of an earlier one, so records also land inside files.
struct LoadUnit {
  LoadUnit(const QString& id, int index, quint16 port) : id(id), index(index), client(port) {}

  QList<DPRecord> RecordsOf(int n) const {
    const bool late = n % 5 == 4;
    const int first = (late ? n - 3 : n) * 72 + (late ? 1 : 0);
    QList<DPRecord> records;
    for (int r = 0; r < 36; ++r) {
      const int t = first + 2 * r;
      records << MakeRecord(2024, 3, 10 + t / 86400, t / 3600 % 24, t / 60 % 60, t % 60, index * 1000 + t, -t);
    }
    return records;
  }
  void Pump() {
    if (!inFlight) {
      records = RecordsOf(next);
      datagram = BuildUnitPacket(UnitPacketFields{id, false, next, static_cast<uint8_t>(next & 1), records}, keys);
      inFlight = true;
      sentAt.invalidate();
    }
    if (!sentAt.isValid() || sentAt.elapsed() > 100) {
      client.Send(datagram);
      sentAt.start();
    }
    while (client.Socket().hasPendingDatagrams()) {
      const auto ack = ParseAckReply(client.Receive(0), keys);
      if (!ack || ack->ackList.isEmpty() || !inFlight) continue;
      if (ack->ackList.first() == datagram.mid(16, 3)) {
        acked += records;
        ackedPackets << next;
        ++next;
        inFlight = false;
      }
    }
  }

  QString id;
  int index;
  UnitClient client;
  int next = 0;
  bool inFlight = false;
  QByteArray datagram;
  QList<DPRecord> records;
  QElapsedTimer sentAt;
  QList<DPRecord> acked;
  QList<int> ackedPackets;
  Hash::HashKeys keys;
};
