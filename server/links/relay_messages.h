#pragma once
// Messages between the data server and the relay service (UDP), each framed by the short
// HashHeader over what follows it.
//
// RelayStatus (server -> relay), after the header:
//   "S", unit count (2 hex), alert address length (2 hex),
//   per unit in list order: 12-digit unit ID as written in the unit list, its UDP port
//   PortBase + k - 1 (4 hex), "1"; then the alert address.
//   Hex fields upper case, padded with "0". The count's two digits hold at most 255 units, so a
//   longer list goes out as several statuses of at most 255 units each, in list order, every one
//   whole in this format with the alert address; the relay keeps them side by side.
// RelayDummyRequest (relay -> server), offsets 0-based:
//   0 6 header | 6 1 "M" | 7 12 not read | 19 8 IPv4, hex, first octet first | 27 4 port, hex | 31.. not read
// "Dummy": the five bytes, no header, sent to that address and port.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <optional>

#include "hash_code.h"

namespace RelayMessages {

constexpr char kDummy[] = "Dummy";

constexpr int kMaxStatusUnits = 255;  // what the two count digits hold

// The framed RelayStatus datagrams that report the whole unit list (one, unit-less, for an
// empty list), or nullopt when the list does not fit the fields (an address longer than 255
// bytes, a port above 65535).
// unitMacList: per unit "AA:BB:CC:DD:EE:FF_" (18 characters).
std::optional<QList<QByteArray>> BuildStatuses(const QString& unitMacList, int portBase, const QString& alertAddress,
                                               const Hash::HashKeys& keys);

struct DummyTarget {
  QHostAddress address;
  quint16 port = 0;
};

enum class DummyParse { NotDummy, Refused, Ok };

// Reads a datagram: NotDummy when the header is wrong or the letter is not "M"; Refused
// when its address or port are not hex digits or it is too short to hold them.
DummyParse ParseDummyRequest(const QByteArray& datagram, const Hash::HashKeys& keys, DummyTarget* target);

}  // namespace RelayMessages

namespace Library {
// 8 hex digits, first octet first, to dotted decimal ("0A000001" -> "10.0.0.1"); either letter
// case. nullopt for anything else.
std::optional<QString> HexToIP(const QString& hex);
}  // namespace Library
