/*
 * Builds the status datagrams that announce the units and decodes the relay's request for a dummy
 * packet. Both directions share the Hash framing and keys: BuildStatuses frames each finished
 * text, and ParseDummyRequest checks the frame before it reads a field.
 */
#include "relay_messages.h"

#include <QStringList>
#include <algorithm>

#include "hex_text.h"

namespace {

// Pads but never shortens: a value too big for width would shift every later field, so callers
// check ranges first.
QString HexField(qint64 value, int width) {
  return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

}  // namespace

namespace Library {

std::optional<QString> HexToIP(const QString& hex) {
  if (hex.size() != 8 || !IsHexText(hex)) return std::nullopt;
  QStringList octets;
  for (int i = 0; i < 8; i += 2) octets.append(QString::number(hex.mid(i, 2).toInt(nullptr, 16)));
  return octets.join(QLatin1Char('.'));
}

}  // namespace Library

namespace RelayMessages {

std::optional<QList<QByteArray>> BuildStatuses(const QString& unitMacList, int portBase, const QString& alertAddress,
                                               const Hash::HashKeys& keys) {
  const qsizetype units = unitMacList.size() / 18;
  const QByteArray address = alertAddress.toLatin1();  // one byte per character, as the settings hold it
  // The last unit's port is checked here, so no port in the loop outgrows four digits.
  if (address.size() > 255 || portBase + units - 1 > 65535 || portBase < 0) return std::nullopt;
  QList<QByteArray> statuses;
  qsizetype k = 1;  // the unit's place in the list
  // Runs at least once, so an empty list still yields a status with count 00. With 300 units the
  // first pass takes 255 and the second 45, starting at k = 256 with port portBase + 255.
  do {
    const qsizetype count = std::min<qsizetype>(kMaxStatusUnits, units - k + 1);
    QString text = QStringLiteral("S") + HexField(count, 2) + HexField(address.size(), 2);
    for (const qsizetype end = k + count; k < end; ++k) {
      text += unitMacList.mid(18 * (k - 1), 17).remove(QLatin1Char(':'));
      text += HexField(portBase + k - 1, 4) + QLatin1Char('1');
    }
    statuses.append(Hash::Frame(text.toLatin1() + address, false, keys));
  } while (k <= units);
  return statuses;
}

// Writes target only when the result is Ok.
DummyParse ParseDummyRequest(const QByteArray& datagram, const Hash::HashKeys& keys, DummyTarget* target) {
  if (!Hash::CheckFrame(datagram, false, keys) || datagram.size() < 7 || datagram.at(6) != 'M')
    return DummyParse::NotDummy;
  if (datagram.size() < 31) return DummyParse::Refused;
  const std::optional<QString> ip = Library::HexToIP(QString::fromLatin1(datagram.mid(19, 8)));
  const QString portDigits = QString::fromLatin1(datagram.mid(27, 4));
  if (!ip || !IsHexText(portDigits)) return DummyParse::Refused;
  target->address = QHostAddress(*ip);
  target->port = static_cast<quint16>(portDigits.toUInt(nullptr, 16));
  return DummyParse::Ok;
}

}  // namespace RelayMessages
