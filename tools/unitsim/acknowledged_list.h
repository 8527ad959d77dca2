#pragma once
// The list of acknowledged packets the simulator can leave behind, one line a packet:
//   unit ID, PacketNo (decimal), PassByte (decimal), record count, the records as hex
//   (28 digits each, back to back), separated by single blanks, LF at the end.
#include <QList>
#include <QString>
#include <optional>

#include "unit_simulator.h"

namespace AcknowledgedList {
bool Write(const QString& path, const QList<AcknowledgedPacket>& packets);
std::optional<QList<AcknowledgedPacket>> Read(const QString& path);
}  // namespace AcknowledgedList
