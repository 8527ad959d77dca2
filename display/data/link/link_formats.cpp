/*
 * Turns unit IDs and dates into request bytes, checks and decodes the relay's datagram, and words
 * the messages for failures. Nothing is kept between calls: keys, bias and web site come in as
 * arguments. Relay lookups and replies both carry a hash of the body in front of it, made by the
 * same HashCode call with false, so the two sides of that format must change together.
 * DisplayRequest returns plain text without a hash.
 */
#include "data/link/link_formats.h"

#include <QLocale>
#include <cctype>

namespace LinkFormats {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Empty text passes, so callers check the length themselves. The cast matters because isxdigit is
// undefined for negative char values.
bool IsHex(QByteArrayView text) {
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

RelayReply ReadRelayReply(const QByteArray& datagram, bool relayPromptOpen, const Hash::HashKeys& keys) {
  const qint64 size = datagram.size();
  // With the prompt open, a datagram of this size goes through the length and hash checks below
  // instead.
  if (size == Hash::kShortHeaderSize && !relayPromptOpen) return {RelayReply::NoMatch, {}};
  // 6 bytes of hash, then whole blocks of 12: sizes 6, 18 and 30 pass, while 20 leaves a remainder
  // of 2 and fails.
  if ((size - 6) % 12 != 0 || size < 6) return {RelayReply::WrongLength, {}};
  const QByteArray body = datagram.mid(6);
  if (Hash::HashCode(body, false, keys) != datagram.left(6)) return {RelayReply::HashMismatch, {}};
  // Must come before the hex check: first(8) needs at least 8 bytes, and a body that is not empty
  // has at least 12 here.
  if (body.isEmpty()) return {RelayReply::NoAddress, {}};
  // An address that is not hex digits says as little as a reply of the wrong length.
  if (!IsHex(QByteArrayView(body).first(8))) return {RelayReply::WrongLength, {}};
  QStringList octets;
  // Two hex digits make one octet: "C0" becomes 192 and "0A" becomes 10, without a leading zero.
  // The digits were checked above, so toInt cannot fail. Only the first 8 characters of the body
  // are used.
  for (int i = 0; i < 4; ++i) octets << QString::number(body.mid(i * 2, 2).toInt(nullptr, 16));
  return {RelayReply::Address, octets.join(QLatin1Char('.'))};
}

QByteArray RelayLookup(const QString& idList, const Hash::HashKeys& keys) {
  const QByteArray body = idList.toLatin1();
  return Hash::HashCode(body, false, keys) + body;
}

// Splits a long ID list into several lookups, each hashed on its own. The list's first character
// is dropped and every piece gets a "D" in front instead. Cuts fall between IDs only if each ID is
// exactly 12 characters.
QList<QByteArray> RelayLookups(const QString& idList, const Hash::HashKeys& keys) {
  QList<QByteArray> lookups;
  const QString ids = idList.mid(1);
  qsizetype at = 0;
  // The body runs before the test, so an empty list still yields one lookup holding just "D". A
  // list that fills its last piece exactly adds no empty one, since at then equals the size.
  do {
    lookups.append(RelayLookup(QLatin1Char('D') + ids.mid(at, kMaxLookupIds * 12), keys));
    at += kMaxLookupIds * 12;
  } while (at < ids.size());
  return lookups;
}

QString LeftOutUnitsMessage(const QStringList& entries) {
  QStringList lines{
      QStringLiteral("These mobile units are left out of the requests: their IDs are not 12 hex "
                     "digits.")};
  constexpr qsizetype kShown = 20;  // a box, not a listing
  // first() requires a count within the list, hence the min. Each entry is a copy, so replacing
  // control characters, which could break its line in the box, leaves the caller's list alone.
  for (QString entry : entries.first(std::min(entries.size(), kShown))) {
    for (QChar& c : entry)
      if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
    lines << QLatin1Char('"') + entry + QLatin1Char('"');
  }
  // With 23 entries, 20 are listed and this line says 3 more.
  if (entries.size() > kShown) lines << QStringLiteral("... and %1 more").arg(entries.size() - kShown);
  return lines.join(kCrLf);
}

QString RequestDate(const QDateTime& local, int utcBias) {
  // The local date and clock time are relabelled as UTC and then shifted, so the computer's own
  // time zone plays no part. utcBias is the minutes to add to reach UTC: 300 turns 20:00 into
  // 01:00 of the next day. Widening to 64 bits comes before the multiplication.
  const QDateTime utc = QDateTime(local.date(), local.time(), Qt::UTC).addSecs(int64_t{utcBias} * 60);
  const QLocale c = QLocale::c();
  // Midnight is tested after the shift, so 19:00 with a bias of 300 is sent as a bare date. The C
  // locale keeps the AM/PM text independent of the user's settings.
  if (utc.time() == QTime(0, 0)) return c.toString(utc.date(), QStringLiteral("M/d/yyyy"));
  return c.toString(utc, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// IDs are joined without a separator, so only their fixed width tells them apart. Both dates are
// converted with the same bias.
QByteArray DisplayRequest(const QStringList& ids, const QDateTime& start, const QDateTime& end, int utcBias) {
  return (ids.join(QString()) + QLatin1Char('~') + RequestDate(start, utcBias) + QLatin1Char('~') +
          RequestDate(end, utcBias) + QStringLiteral("~~"))
      .toLatin1();
}

// Gives the Winsock numbers for refused, timed out and host not found. Any other error keeps Qt's
// enum value, such as 1 for a connection closed by the remote host.
int SocketErrorNumber(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return 10061;
    case QAbstractSocket::SocketTimeoutError:
      return 10060;
    case QAbstractSocket::HostNotFoundError:
      return 11001;
    default:
      return static_cast<int>(error);
  }
}

// webSite lands between the scheme and the path, so it must be a bare host name without a trailing
// slash.
QString FaqLine(const QString& webSite) {
  return QStringLiteral("Check the FAQs at \"http://") + webSite + QStringLiteral("/FAQs.html\" for more information.");
}

QString NoMatchMessage(const QString& webSite) {
  return QStringList{QStringLiteral("Wandorel server had no match for your base request."),
                     QStringLiteral("Verify that Wandorel Server is running."),
                     QStringLiteral("This can also occur for a few minutes after Wandorel Server first starts up."),
                     QString(), FaqLine(webSite)}
      .join(kCrLf);
}

QString WrongLengthMessage(qint64 bytesTotal, const QString& webSite) {
  return QStringList{QStringLiteral("Wrong string length; should be 18, not ") + QString::number(bytesTotal),
                     QStringLiteral("The Wandorel website is not properly setting up your connection to your "
                                    "Wandorel Base Server..."),
                     QStringLiteral("wait a few moments and retry."), QString(), FaqLine(webSite)}
      .join(kCrLf);
}

QString NoAddressMessage() {
  return QStringList{
      QStringLiteral("Error 501332: The request to the Wandorel Website Server returned no data. This can mean:"),
      QStringLiteral("- Your Wandorel Data Server program is not running, so the Wandorel Website Server is not "
                     "aware of this mobile unit ID;"),
      QStringLiteral("- You have entered an erronoeous mobile unit ID into either this Wandorel Browser or your "
                     "Wandorel Data Server, so they do not match."),
      QStringLiteral("Please correct the problem and restart the programs.")}
      .join(kCrLf);
}

// The two empty strings become two leading line breaks, the same opening SocketMessage and
// SendFailureMessage build by hand.
QString ProbeTimeOutMessage() {
  return QStringList{QString(),
                     QString(),
                     QStringLiteral("Unable to connect to wandorel_server..."),
                     QStringLiteral("  - are you connected to the internet?"),
                     QStringLiteral("  - is wandorel_server running and connected to the internet?"),
                     QStringLiteral("  - is wandorel_server hidden behind a local LAN's firewall?")}
      .join(kCrLf);
}

QString ProbeRefusedMessage(const QString& webSite) {
  return QStringList{QString(),
                     QStringLiteral("The Wandorel Base Server is rejecting your messages."),
                     QStringLiteral("This can have several causes:"),
                     QStringLiteral(" - The Wandorel Base Server is not running;"),
                     QStringLiteral(" - The local LAN for the computer hosting the Wandorel Base Server is"),
                     QStringLiteral("     not correctly configured to pass messages from the"),
                     QStringLiteral("     Display Client (this computer) through its firewall to the Base Server."),
                     QString(),
                     FaqLine(webSite)}
      .join(kCrLf);
}

QString SocketMessage(const QString& socket, const QString& description, int scode) {
  return kCrLf + kCrLf + socket + kCrLf + description + kCrLf + QStringLiteral("Scode = ") + QString::number(scode);
}

// The number is not shown in the text; it only decides whether the connection hint follows the
// description.
QString SendFailureMessage(int number, const QString& description) {
  QString message = kCrLf + kCrLf + description;
  if (number == 10014)
    message += kCrLf + kCrLf + QStringLiteral("Unable to connect to internet;") + kCrLf +
               QStringLiteral("Check your internet connection");
  return message;
}

}  // namespace LinkFormats
