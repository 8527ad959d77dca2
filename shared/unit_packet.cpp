#include "unit_packet.h"

QByteArray UnitIdBytes(const QString& unitId) {
  if (unitId.size() != 12) return {};
  const QByteArray bytes = QByteArray::fromHex(unitId.toLatin1());
  for (QChar c : unitId)
    if (!c.isDigit() && !QStringLiteral("ABCDEFabcdef").contains(c)) return {};
  return bytes.size() == 6 ? bytes : QByteArray();
}

QByteArray BuildUnitPacket(const UnitPacketFields& fields, const Hash::HashKeys& keys) {
  const QByteArray id = UnitIdBytes(fields.unitId);
  QByteArray body;
  body.reserve(13 + kRecordSize * fields.records.size());
  body += id;
  body += Hash::IDHash(id, keys);
  char word[2];
  WriteU16(word, static_cast<uint16_t>((fields.partial ? 0x8000 : 0) | (fields.packetNo & 0x7FFF)));
  body.append(word, 2);
  body.append(static_cast<char>(fields.passByte));
  for (const DPRecord& r : fields.records) body += r.Bytes();
  return Hash::Frame(body, false, keys);
}

std::optional<AckReplyFields> ParseAckReply(const QByteArray& datagram, const Hash::HashKeys& keys) {
  if (!Hash::CheckFrame(datagram, false, keys)) return std::nullopt;
  const QByteArray payload = datagram.mid(Hash::kShortHeaderSize);
  if (payload.isEmpty()) return std::nullopt;
  AckReplyFields ack;
  ack.longForm = payload[0] == 1;
  qsizetype pos = 1;
  qsizetype count = 0;
  if (ack.longForm) {
    if (payload.size() < 2) return std::nullopt;
    count = static_cast<uint8_t>(payload[1]);
    pos = 2;
    if (count > 5 || payload.size() < pos + 3 * count) return std::nullopt;
  } else {
    if ((payload.size() - 1) % 3 != 0) return std::nullopt;
    count = (payload.size() - 1) / 3;
  }
  for (qsizetype i = 0; i < count; ++i) ack.ackList.append(payload.mid(pos + 3 * i, 3));
  if (ack.longForm) ack.ssidList = payload.mid(pos + 3 * count);
  return ack;
}
