/*
 * Turns lines of quoted key and value pairs into an ordered map and back. The order list and the
 * hash hold the same keys, because Add and Parse both store through Set, which appends a key to
 * the list only when it is new. Parse throws at the first bad line, so a caller gets a whole map
 * or none.
 */
#include "settings_map.h"

#include "run_error.h"

constexpr int kErrDuplicateKey = 457;
constexpr int kErrInputPastEnd = 62;

void SettingsMap::Set(const QString& key, const QString& value) {
  // Tested before the insert; afterwards the key would be found each time and never listed.
  if (!values_.contains(key)) order_.append(key);
  values_.insert(key, value);
}

void SettingsMap::Add(const QString& key, const QString& value) {
  if (values_.contains(key))
    throw RunError(kErrDuplicateKey,
                   QStringLiteral("This key is already associated with an element of this collection"));
  Set(key, value);
}

// Takes one quoted field from line at pos; advances pos past the closing quote.
static bool TakeQuoted(QByteArrayView line, qsizetype& pos, QByteArray& field) {
  // On failure pos and field stay unchanged.
  if (pos >= line.size() || line[pos] != '"') return false;
  const qsizetype close = line.indexOf('"', pos + 1);
  if (close < 0) return false;
  field = line.sliced(pos + 1, close - pos - 1).toByteArray();
  pos = close + 1;
  return true;
}

SettingsMap SettingsMap::Parse(const QByteArray& bytes, const QString& fileName) {
  SettingsMap map;
  int lineNumber = 0;
  for (qsizetype start = 0; start < bytes.size();) {
    qsizetype end = bytes.indexOf('\n', start);
    // A last line without LF runs to the end of the bytes; start then passes the size and the loop
    // ends.
    if (end < 0) end = bytes.size();
    QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (line.endsWith('\r')) line.chop(1);
    // Blank lines are skipped after being counted, so the line numbers in errors match the file.
    if (line.trimmed().isEmpty()) continue;
    qsizetype pos = 0;
    QByteArray key, value;
    // The tests must run in this order, as each moves pos for the next. For "a","b" pos goes from
    // 0 to 3, past the comma to 4, then to 7, where only blanks may follow.
    const bool ok = TakeQuoted(line, pos, key) && pos < line.size() && line[pos++] == ',' &&
                    TakeQuoted(line, pos, value) && line.sliced(pos).trimmed().isEmpty();
    if (!ok)
      throw RunError(kErrInputPastEnd,
                     QStringLiteral("Input past end of file (line %1 of %2)").arg(lineNumber).arg(fileName));
    if (map.Contains(QString::fromLatin1(key)))
      throw RunError(kErrDuplicateKey, QStringLiteral("This key is already associated with an element of this "
                                                      "collection (\"%1\" on line %2 of %3)")
                                           .arg(QString::fromLatin1(key))
                                           .arg(lineNumber)
                                           .arg(fileName));
    map.Set(QString::fromLatin1(key), QString::fromLatin1(value));  // a new key: checked just above
  }
  return map;
}

QByteArray SettingsMap::Serialize() const {
  QByteArray out;
  for (const QString& key : order_) {
    out += '"';
    out += key.toLatin1();
    out += "\",\"";
    out += values_.value(key).toLatin1();
    out += "\"\r\n";
  }
  return out;
}

bool IsStorableSettingText(const QString& text) {
  return !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n');
}
