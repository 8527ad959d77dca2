#pragma once
// What the display sends to and reads from the relay and the data server, and the texts of
// the link's prompts.
//
// RelayLookup (to the relay): short HashHeader of the body, then the body "D" followed by
// 12-character unit IDs. A list too long for one datagram goes in as many as it needs, each a
// lookup of its own.
// RelayLookupReply: short HashHeader of bytes 7.., then groups of 12 characters, 8 hex digits
// of an IPv4 address (first octet first) and 4 of a port; 6 bytes alone mean "no match".
// DisplayRequest (to the server, text): the IDs, "~", UTC start, "~", UTC end, "~~"; dates as
// "M/d/yyyy h:mm:ss AP", the date alone at midnight.
#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "hash_code.h"

namespace LinkFormats {

struct RelayReply {
  enum Kind { NoMatch, WrongLength, HashMismatch, NoAddress, Address } kind = WrongLength;
  QString address;  // dotted decimal, for Address
};

// A reply of bytesTotal bytes; relayPromptOpen as the relay's prompts left it.
RelayReply ReadRelayReply(const QByteArray& datagram, bool relayPromptOpen, const Hash::HashKeys& keys);

QByteArray RelayLookup(const QString& idList, const Hash::HashKeys& keys);

// The largest UDP payload over IPv4, and the IDs one lookup datagram holds.
constexpr qsizetype kMaxDatagram = 65507;
constexpr qsizetype kMaxLookupIds = (kMaxDatagram - Hash::kShortHeaderSize - 1) / 12;

// idList ("D" and the IDs) as lookups of at most kMaxLookupIds IDs each; "D" alone is one.
QList<QByteArray> RelayLookups(const QString& idList, const Hash::HashKeys& keys);

// The unit-list entries (flag, ID, description) whose IDs are left out of the requests.
QString LeftOutUnitsMessage(const QStringList& entries);

// A local picker value plus utcBias minutes, as the server reads it.
QString RequestDate(const QDateTime& local, int utcBias);
QByteArray DisplayRequest(const QStringList& ids, const QDateTime& start, const QDateTime& end, int utcBias);

// The error number of a socket failure: 10061 refused, 10060 time-out, 11001 host not found,
// otherwise Qt's own number.
int SocketErrorNumber(QAbstractSocket::SocketError error);

// Prompt and message texts (CR LF line breaks).
QString FaqLine(const QString& webSite);
QString NoMatchMessage(const QString& webSite);                                       // 634298
QString WrongLengthMessage(qint64 bytesTotal, const QString& webSite);                // 166308
QString NoAddressMessage();                                                           // box 501332
QString ProbeTimeOutMessage();                                                        // 855711/10060
QString ProbeRefusedMessage(const QString& webSite);                                  // 855712/10061
QString SocketMessage(const QString& socket, const QString& description, int scode);  // 855713
QString SendFailureMessage(int number, const QString& description);                   // 90721 / 90722

}  // namespace LinkFormats
