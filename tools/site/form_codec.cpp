/*
 * Turns URL-encoded bytes into text, and bytes into escapes. ParseQuery splits before it decodes,
 * so an escaped "%26" or "%3D" stays part of its value, and BytesToText then finds a reading for
 * whatever bytes result.
 */
#include "form_codec.h"

#include <QStringDecoder>

namespace FormCodec {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

QByteArray Decode(QByteArrayView encoded) {
  QByteArray out;
  out.reserve(encoded.size());
  for (qsizetype i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < encoded.size() && HexDigit(encoded[i + 1]) >= 0 && HexDigit(encoded[i + 2]) >= 0) {
      // "%4A" gives 4 * 16 + 10 = 74, a "J". The index skips both digits, so "%2541" becomes "%41"
      // and is not decoded twice.
      out += static_cast<char>(HexDigit(encoded[i + 1]) * 16 + HexDigit(encoded[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

QHash<QString, QString> ParseQuery(QByteArrayView query) {
  QHash<QString, QString> values;
  for (const QByteArray& pair : query.toByteArray().split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype equals = pair.indexOf('=');
    const QString key = BytesToText(Decode(equals < 0 ? pair : pair.left(equals)));
    const QString value = equals < 0 ? QString() : BytesToText(Decode(QByteArrayView(pair).sliced(equals + 1)));
    if (!values.contains(key)) values.insert(key, value);
  }
  return values;
}

QString BytesToText(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end an error, not a wait for more bytes.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(bytes);
  return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray EscapeAll(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size() * 3);
  // Without the cast a byte above 127 could be negative.
  for (char c : bytes) out += '%' + QByteArray::number(static_cast<uint8_t>(c), 16).toUpper().rightJustified(2, '0');
  return out;
}

}  // namespace FormCodec
