#pragma once
// A datagram taken from a unit socket, and the reply that goes back on the same socket.
#include <QByteArray>
#include <QtGlobal>

struct UnitArrival {
  int index = 0;  // the unit socket, 1-based
  QByteArray datagram;
  quint32 senderIp = 0;  // IPv4, host order
  quint16 senderPort = 0;
};

// The reply to the arrival at `arrival` (its place in the batch).
struct UnitAck {
  int arrival = 0;
  QByteArray reply;
};
