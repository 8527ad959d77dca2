#pragma once
// Many units of the end-to-end tests on loopback, driven from one socket: every unit sends
// one packet per round, sent again every 200 ms until the server acknowledges it from that
// unit's port.
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QUdpSocket>
#include <functional>

#include "server_process.h"
#include "test_records.h"
#include "unit_packet.h"

struct Fleet {
  Fleet(int portBase, int units) : portBase(portBase) {
    for (int i = 0; i < units; ++i) ids << QStringLiteral("0A%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
    socket.bind(QHostAddress::LocalHost, 0);
  }

  // The "Mobile Units" setting of the fleet.
  QString UnitList() const {
    QString list;
    for (const QString& id : ids) list += QLatin1Char('X') + id + QStringLiteral("Van~");
    return list;
  }

  // Packet packetNo of every unit, with its records; the number acknowledged within timeoutMs.
  int Round(int packetNo, const std::function<QList<DPRecord>(int unit)>& records,
            int timeoutMs = 2 * ServerProcess::kEventMs) {
    QList<QByteArray> datagrams;
    QList<bool> acked;
    for (int i = 0; i < ids.size(); ++i) {
      datagrams << BuildUnitPacket({ids[i], false, packetNo, 0, records(i)}, keys);
      acked << false;
    }
    int count = 0;
    QElapsedTimer clock, resend;
    clock.start();
    while (count < ids.size() && clock.elapsed() < timeoutMs) {
      if (!resend.isValid() || resend.elapsed() > 200) {
        for (int i = 0; i < ids.size(); ++i)
          if (!acked[i]) socket.writeDatagram(datagrams[i], QHostAddress::LocalHost, quint16(portBase + i));
        resend.start();
      }
      socket.waitForReadyRead(20);
      while (socket.hasPendingDatagrams()) {
        QByteArray reply(static_cast<int>(socket.pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 port = 0;
        socket.readDatagram(reply.data(), reply.size(), &from, &port);
        const int i = port - portBase;
        if (i < 0 || i >= ids.size() || acked[i]) continue;
        const auto ack = ParseAckReply(reply, keys);
        if (ack && !ack->ackList.isEmpty() && ack->ackList.first() == datagrams[i].mid(16, 3)) {
          acked[i] = true;
          ++count;
        }
      }
    }
    return count;
  }

  int portBase;
  QStringList ids;
  QUdpSocket socket;
  Hash::HashKeys keys;
};
