/*
 * Turns list settings from one string into entries and back. The length-prefixed lists are read
 * through a position that TakeLength and TakePiece move forward, so the order of these calls is
 * the format; mobile units are split at "~" instead. Hotspot keys pass through SecretBox here, and
 * formatting writes only the sealed form, so an entry read in the older clear form comes out
 * sealed.
 */
#include "list_settings.h"

#include "run_error.h"
#include "secret_box.h"

namespace {

constexpr QChar kEntryEnd = u'~';
constexpr QChar kSealedMark = u'#';

// Reads the decimal length that stands in text at pos (width digits) and moves past it.
int TakeLength(const QString& text, qsizetype& pos, int width) {
  bool ok = false;
  const int n = text.mid(pos, width).toInt(&ok);
  if (!ok) throw RunError(kErrTypeMismatch, QStringLiteral("Type mismatch (list length)"));
  if (n < 0) throw RunError(kErrInvalidArgument);
  pos += width;
  return n;
}

QString TakePiece(const QString& text, qsizetype& pos, int length) {
  // mid stops at the end of the text, but pos moves by the full length and may pass it. The
  // callers' loops then end.
  const QString piece = text.mid(pos, length);
  pos += length;
  return piece;
}

// A length that does not fit its digits would corrupt every later entry.
QString Digits(qsizetype n, int width) {
  // arg pads but does not cut: 100 at width 2 stays "100", which the size test catches.
  const QString text = QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
  if (text.size() > width) throw RunError(kErrInvalidArgument, QStringLiteral("List entry too long to store"));
  return text;
}

QString TwoDigits(qsizetype n) { return Digits(n, 2); }

}  // namespace

QList<MobileUnitEntry> ParseMobileUnits(const QString& value) {
  QList<MobileUnitEntry> units;
  qsizetype p = 0;
  while (units.size() < kMaxMobileUnits) {
    const qsizetype q = value.indexOf(kEntryEnd, p);
    // An empty entry stops here, so at(0) below has a character to read.
    if (q < 0 || q == p) break;
    const QString entry = value.mid(p, q - p);
    units.append(MobileUnitEntry{entry.at(0), entry.mid(1, 12), entry.mid(13)});
    p = q + 1;
  }
  return units;
}

// No lengths are written, so an ID must have exactly 12 characters and no text may hold "~", or
// reading back would split the fields elsewhere.
QString FormatMobileUnits(const QList<MobileUnitEntry>& units) {
  QString out;
  for (const MobileUnitEntry& u : units) out += u.flag + u.unitId + u.description + kEntryEnd;
  return out;
}

QStringList ParseSSIDs(const QString& value) {
  QStringList names;
  // Passed by reference, pos already stands behind the length when TakePiece uses it: "04Home"
  // yields 4, then "Home".
  qsizetype pos = 0;
  while (pos < value.size()) names.append(TakePiece(value, pos, TakeLength(value, pos, 2)));
  return names;
}

QString FormatSSIDs(const QStringList& names) {
  QString out;
  for (const QString& name : names) out += TwoDigits(name.size()) + name;
  return out;
}

QList<SecureSSID> ParseSecureSSIDs(const QString& value) {
  QList<SecureSSID> entries;
  qsizetype pos = 0;
  while (pos < value.size()) {
    SecureSSID entry;
    entry.name = TakePiece(value, pos, TakeLength(value, pos, 2));
    if (pos >= value.size())
      throw RunError(kErrInvalidArgument, QStringLiteral("Secure hotspot entry without its key"));
    // The older form has a length digit at this place, so "#" tells the two apart.
    const bool sealed = value.at(pos) == kSealedMark;
    if (sealed) ++pos;
    const QString rest = TakePiece(value, pos, TakeLength(value, pos, sealed ? 4 : 2));
    // The first "~" ends the protocol, so a clear key may itself contain "~". Without one, the
    // whole rest is the protocol.
    const qsizetype tilde = rest.indexOf(kEntryEnd);
    entry.protocol = tilde < 0 ? rest : rest.left(tilde);
    const QString key = tilde < 0 ? QString() : rest.mid(tilde + 1);
    if (sealed) {
      const auto clear = SecretBox::Unprotect(QByteArray::fromBase64(key.toLatin1()));
      entry.keyReadable = clear.has_value();
      if (clear)
        entry.key = QString::fromUtf8(*clear);
      else
        entry.sealedKey = key;
    } else {
      entry.key = key;
    }
    entries.append(entry);
  }
  return entries;
}

QString FormatSecureSSIDs(const QList<SecureSSID>& entries) {
  QString out;
  for (const SecureSSID& e : entries) {
    const QString sealed =
        e.keyReadable ? QString::fromLatin1(SecretBox::Protect(e.key.toUtf8()).toBase64()) : e.sealedKey;
    const QString rest = e.protocol + kEntryEnd + sealed;
    // The length covers protocol, "~" and key: "WPA2" with 60 sealed characters gives "0065".
    // Above 9999, Digits throws.
    out += TwoDigits(e.name.size()) + e.name + kSealedMark + Digits(rest.size(), 4) + rest;
  }
  return out;
}
