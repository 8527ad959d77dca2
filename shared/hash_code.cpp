/*
 * Computes a rolling 32-bit hash and builds and checks the headers that frame messages with it.
 * Framing and checking both go through HashCode: the receiver rebuilds the header from the body
 * and compares it whole. No state is kept, so both ends must pass equal keys and the same form.
 */
#include "hash_code.h"

#include <QString>

namespace Hash {

uint32_t RawHash(QByteArrayView body, const HashKeys& keys) { return RawHashFrom(keys.seed, body, keys); }

uint32_t RawHashFrom(uint32_t state, QByteArrayView body, const HashKeys& keys) {
  uint32_t h = state;
  for (char c : body) {
    h ^= static_cast<uint8_t>(c) ^ keys.mask;
    h = (h >> 13) | (h << 19);
  }
  return h;
}

static void PutBE(QByteArray& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray HashCode(QByteArrayView body, bool longForm, const HashKeys& keys) {
  QByteArray header;
  header.reserve(kLongHeaderSize);
  PutBE(header, RawHash(body, keys), 4);
  const auto length = static_cast<uint32_t>(body.size());
  // The short form drops the high bits of the length: a body of 65541 bytes is recorded as 5.
  PutBE(header, longForm ? length : (length & 0xFFFF), longForm ? 4 : 2);
  return header;
}

QByteArray IDHash(QByteArrayView unitId6, const HashKeys& keys) {
  QByteArray repeated;
  repeated.reserve(unitId6.size() * 16);
  for (int i = 0; i < 16; ++i) repeated.append(unitId6.data(), unitId6.size());
  return HashCode(repeated, false, keys).left(4);
}

QByteArray Frame(QByteArrayView body, bool longForm, const HashKeys& keys) {
  return HashCode(body, longForm, keys) + body.toByteArray();
}

bool CheckFrame(QByteArrayView message, bool longForm, const HashKeys& keys) {
  const int headerSize = longForm ? kLongHeaderSize : kShortHeaderSize;
  // sliced and first need at least headerSize bytes. A message of just that size has an empty body
  // and is still checked.
  if (message.size() < headerSize) return false;
  return HashCode(message.sliced(headerSize), longForm, keys) == message.first(headerSize);
}

bool ParseHex32(const QString& text, uint32_t* out) {
  // One to eight digits pass. Testing the characters first keeps out signs, blanks and "0x", which
  // toUInt would accept.
  if (text.isEmpty() || text.size() > 8) return false;
  for (QChar c : text)
    if (!c.isDigit() && !QStringLiteral("ABCDEFabcdef").contains(c)) return false;
  bool ok = false;
  const uint value = text.toUInt(&ok, 16);
  if (!ok) return false;
  *out = value;
  return true;
}

}  // namespace Hash
