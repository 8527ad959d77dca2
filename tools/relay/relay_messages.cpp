/*
 * Converts between the relay's fixed-width text messages and the structs the service and the table
 * work with. The Build functions frame their text with the hash keys. ParseRelayStatus and
 * ParseRelayLookup expect text whose header has already been checked and removed, while
 * ParseLookupReply takes the whole datagram and checks it itself. A parser returns a complete
 * result or nullopt, not the part it had read.
 */
#include "relay_messages.h"

namespace {

constexpr int kUnitEntrySize = 12 + 4 + 1;
constexpr int kGroupSize = 8 + 4;

bool IsHex(QByteArrayView text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<uint> HexValue(QByteArrayView text) {
  // toUInt alone would also take blanks, a sign or a "0x" prefix, so the characters are checked
  // first.
  if (text.isEmpty() || !IsHex(text)) return std::nullopt;
  bool ok = false;
  const uint value = QByteArray(text.data(), text.size()).toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return value;
}

QByteArray HexField(uint value, int width) {
  // The value must fit the width, because rightJustified pads but does not cut: 18801 in four
  // digits gives "4971", but 256 in two would give "100" and shift all the fields after it.
  return QByteArray::number(value, 16).toUpper().rightJustified(width, '0');
}

QByteArray TargetGroup(const RelayTarget& target) {
  return HexField(target.address.toIPv4Address(), 8) + HexField(target.port, 4);
}

}  // namespace

std::optional<RelayStatusInfo> ParseRelayStatus(QByteArrayView text) {
  if (text.size() < 5 || text[0] != 'S') return std::nullopt;
  const auto count = HexValue(text.sliced(1, 2));
  const auto addressLength = HexValue(text.sliced(3, 2));
  if (!count || !addressLength) return std::nullopt;
  // One unit and an address length of "14" (20) need 5 + 17 + 20 = 42 characters. The exact match
  // keeps every slice below within the text.
  if (text.size() != 5 + qsizetype(*count) * kUnitEntrySize + qsizetype(*addressLength)) return std::nullopt;
  RelayStatusInfo info;
  for (uint i = 0; i < *count; ++i) {
    const QByteArrayView entry = text.sliced(5 + i * kUnitEntrySize, kUnitEntrySize);
    const auto port = HexValue(entry.sliced(12, 4));
    if (!IsHex(entry.first(12)) || !port) return std::nullopt;
    info.units.append({QString::fromLatin1(entry.first(12)), static_cast<quint16>(*port)});
  }
  info.alertAddress = QString::fromLatin1(text.last(*addressLength));
  return info;
}

std::optional<QStringList> ParseRelayLookup(QByteArrayView text) {
  // "D" alone passes and gives an empty list. The characters of the IDs are not checked here; one
  // that is not hex simply matches no unit from a parsed status.
  if (text.isEmpty() || text[0] != 'D' || (text.size() - 1) % 12 != 0) return std::nullopt;
  QStringList ids;
  for (qsizetype pos = 1; pos < text.size(); pos += 12) ids.append(QString::fromLatin1(text.sliced(pos, 12)));
  return ids;
}

QByteArray BuildRelayStatus(const RelayStatusInfo& status, const Hash::HashKeys& keys) {
  // Both counts have two hex digits, so the caller must keep to 255 units and 255 address
  // characters.
  QByteArray text = "S" + HexField(status.units.size(), 2) + HexField(status.alertAddress.size(), 2);
  for (const RelayUnit& unit : status.units) text += unit.unitId.toLatin1() + HexField(unit.port, 4) + "1";
  text += status.alertAddress.toLatin1();
  return Hash::Frame(text, false, keys);
}

QByteArray BuildRelayLookup(const QStringList& unitIds, const Hash::HashKeys& keys) {
  return Hash::Frame(("D" + unitIds.join(QString())).toLatin1(), false, keys);
}

QByteArray BuildLookupReply(const QList<RelayTarget>& targets, const Hash::HashKeys& keys) {
  QByteArray text;
  for (const RelayTarget& target : targets) text += TargetGroup(target);
  return Hash::Frame(text, false, keys);
}

QByteArray BuildDummyRequest(const QString& unitId, const RelayTarget& target, const Hash::HashKeys& keys) {
  // Padding and cutting to 12 characters keeps the target group at offset 13, even for the empty
  // ID of a status without units.
  return Hash::Frame("M" + unitId.toLatin1().leftJustified(12, '0', true) + TargetGroup(target), false, keys);
}

std::optional<QList<RelayTarget>> ParseLookupReply(QByteArrayView datagram, const Hash::HashKeys& keys) {
  if (!Hash::CheckFrame(datagram, false, keys)) return std::nullopt;
  const QByteArrayView text = datagram.sliced(Hash::kShortHeaderSize);
  // Empty text passes and gives an empty list, which means "no match"; nullopt means the reply
  // itself was bad.
  if (text.size() % kGroupSize != 0) return std::nullopt;
  QList<RelayTarget> targets;
  for (qsizetype pos = 0; pos < text.size(); pos += kGroupSize) {
    const auto address = HexValue(text.sliced(pos, 8));
    const auto port = HexValue(text.sliced(pos + 8, 4));
    if (!address || !port) return std::nullopt;
    targets.append({QHostAddress(quint32(*address)), static_cast<quint16>(*port)});
  }
  return targets;
}
