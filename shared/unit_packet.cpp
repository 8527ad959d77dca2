/*
 * Turns unit packets and acknowledgement replies into framed datagrams and back. The builders put
 * together the body and leave length and hash to Hash::Frame; the parsers have Hash::CheckFrame
 * confirm both before they return any field. Reading the packet header alone checks nothing but
 * the size, and the full packet parser builds on it.
 */
#include "unit_packet.h"

QByteArray UnitIdBytes(const QString& unitId) {
  if (unitId.size() != 12) return {};
  const QByteArray bytes = QByteArray::fromHex(unitId.toLatin1());
  // fromHex skips characters that are not hex digits instead of failing, so each one is tested
  // here.
  for (QChar c : unitId)
    if (!c.isDigit() && !QStringLiteral("ABCDEFabcdef").contains(c)) return {};
  return bytes.size() == 6 ? bytes : QByteArray();
}

QByteArray BuildUnitPacket(const UnitPacketFields& fields, const Hash::HashKeys& keys) {
  const QByteArray id = UnitIdBytes(fields.unitId);
  QByteArray body;
  // The 13 bytes are ID (6), ID hash (4), packet word (2) and pass byte (1).
  body.reserve(13 + kRecordSize * fields.records.size());
  body += id;
  body += Hash::IDHash(id, keys);
  char word[2];
  // Bit 15 is the partial flag and the number has the 15 bits below it, so a number above 32767
  // would wrap: 32768 becomes 0.
  WriteU16(word, static_cast<uint16_t>((fields.partial ? 0x8000 : 0) | (fields.packetNo & 0x7FFF)));
  body.append(word, 2);
  body.append(static_cast<char>(fields.passByte));
  for (const DPRecord& r : fields.records) body += r.Bytes();
  return Hash::Frame(body, false, keys);
}

std::optional<UnitPacketHeader> ReadUnitPacketHeader(QByteArrayView datagram) {
  // This one test covers all the fixed offsets below, the last of which is byte 18.
  if (datagram.size() < kUnitPacketHeaderSize) return std::nullopt;
  const char* b = datagram.data();
  UnitPacketHeader header;
  header.packetSize = ReadU16(b + 4);
  header.unitIdBytes = QByteArray(b + 6, 6);
  header.idHash = QByteArray(b + 12, 4);
  const uint16_t word = ReadU16(b + 16);
  header.partial = (word & 0x8000) != 0;
  header.packetNo = word & 0x7FFF;
  header.passByte = static_cast<uint8_t>(b[18]);
  return header;
}

// Changes a byte that the frame's hash covers and does not renew the hash, so check the frame
// first. The index is not tested: it must be below RecordCount().
void ClearReceivedMark(QByteArray& datagram, int i) {
  // The high byte of SpeedHeading holds bit 10 as its bit 2.
  char* high = datagram.data() + UnitRecordOffset(i) + 12;
  *high = static_cast<char>(*high & ~(kReceivedMarkBit >> 8));
}

std::optional<UnitPacketFields> ParseUnitPacket(QByteArrayView datagram, const Hash::HashKeys& keys) {
  const std::optional<UnitPacketHeader> header = ReadUnitPacketHeader(datagram);
  // Once the frame holds, PacketSize agrees with the bytes present, which keeps the record loop
  // below inside the datagram.
  if (!header || header->packetSize > kMaxPacketSize || !Hash::CheckFrame(datagram, false, keys)) return std::nullopt;
  UnitPacketFields fields;
  fields.unitId = QString::fromLatin1(header->unitIdBytes.toHex().toUpper());
  fields.partial = header->partial;
  fields.packetNo = header->packetNo;
  fields.passByte = header->passByte;
  for (int i = 0; i < header->RecordCount(); ++i) fields.records.append(DPRecord::Read(datagram, UnitRecordOffset(i)));
  return fields;
}

void PushAckEntry(QByteArray& ackList, QByteArrayView datagram) {
  // Bytes 16 to 18 already have the form of an entry, so they are copied as they are. Four old
  // entries (12 bytes) stay behind the new one.
  ackList = datagram.sliced(16, kAckEntrySize).toByteArray() + ackList.left((kMaxAckEntries - 1) * kAckEntrySize);
}

QByteArray BuildAckReply(bool longForm, QByteArrayView ackList, QByteArrayView ssidList, const Hash::HashKeys& keys) {
  QByteArray payload;
  payload.reserve(2 + ackList.size() + (longForm ? ssidList.size() : 0));
  if (longForm) {
    payload.append('\1');
    // The count comes from the length, so ackList must consist of whole 3-byte entries.
    payload.append(static_cast<char>(ackList.size() / kAckEntrySize));
    payload += ackList;
    payload += ssidList;
  } else {
    payload.append('\0');
    payload += ackList;
  }
  return Hash::Frame(payload, false, keys);
}

std::optional<AckReplyFields> ParseAckReply(const QByteArray& datagram, const Hash::HashKeys& keys) {
  if (!Hash::CheckFrame(datagram, false, keys)) return std::nullopt;
  const QByteArray payload = datagram.mid(Hash::kShortHeaderSize);
  if (payload.isEmpty()) return std::nullopt;
  AckReplyFields ack;
  // A first byte other than 1 is read as the short form.
  ack.longForm = payload[0] == 1;
  qsizetype pos = 1;
  qsizetype count = 0;
  if (ack.longForm) {
    if (payload.size() < 2) return std::nullopt;
    count = static_cast<uint8_t>(payload[1]);
    pos = 2;
    // The count comes from the datagram, so it is held to five and to the bytes that are there
    // before any entry is cut out.
    if (count > 5 || payload.size() < pos + 3 * count) return std::nullopt;
  } else {
    // After the form byte only whole entries may follow: 7 bytes give two, 6 are refused.
    if ((payload.size() - 1) % 3 != 0) return std::nullopt;
    count = (payload.size() - 1) / 3;
  }
  for (qsizetype i = 0; i < count; ++i) ack.ackList.append(payload.mid(pos + 3 * i, 3));
  // Whatever follows the entries is the list, which may be empty.
  if (ack.longForm) ack.ssidList = payload.mid(pos + 3 * count);
  return ack;
}
