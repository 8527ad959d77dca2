#pragma once
// The relay's messages. Each datagram is a short HashHeader over the text that follows it.
//
// RelayStatus (data server -> relay):
//   "S", unit count (2 hex), alert address length (2 hex),
//   per unit: 12 ID digits (case as the server's unit list has it), UDP port (4 hex), "1",
//   then the alert address.
// RelayLookup (display -> relay): "D" followed by 12-digit unit IDs, no separator.
// Lookup reply (relay -> display): zero or more groups of 8 hex digits (IPv4 address, first
//   octet first) and 4 hex digits (port); no group means "no match".
// RelayDummyRequest (relay -> data server): "M", 12 characters the server does not read,
//   IPv4 address (8 hex digits), port (4 hex digits): the server sends "Dummy" there.
#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "hash_code.h"

struct RelayUnit {
  QString unitId;  // as the server sent it
  quint16 port = 0;
};

struct RelayStatusInfo {
  QList<RelayUnit> units;
  QString alertAddress;
};

struct RelayTarget {
  QHostAddress address;
  quint16 port = 0;
};

// The text after the header of a status; nullopt when its fields do not add up.
std::optional<RelayStatusInfo> ParseRelayStatus(QByteArrayView text);

// The unit IDs of a lookup text; nullopt when it is not "D" and whole 12-character IDs.
std::optional<QStringList> ParseRelayLookup(QByteArrayView text);

QByteArray BuildRelayStatus(const RelayStatusInfo& status, const Hash::HashKeys& keys);
QByteArray BuildRelayLookup(const QStringList& unitIds, const Hash::HashKeys& keys);
QByteArray BuildLookupReply(const QList<RelayTarget>& targets, const Hash::HashKeys& keys);
QByteArray BuildDummyRequest(const QString& unitId, const RelayTarget& target, const Hash::HashKeys& keys);

// The groups of a lookup reply; nullopt when its header or layout does not hold.
std::optional<QList<RelayTarget>> ParseLookupReply(QByteArrayView datagram, const Hash::HashKeys& keys);
