/*
 * Shows raw bytes as readable escapes and stores integers big-endian in a byte row, with no state
 * shared between the two.
 */
#include "byte_conversions.h"

namespace Convert {

QString Dsply(QByteArrayView bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  QString out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    out += QLatin1Char('\\');
    out += QLatin1Char(kHex[b >> 4]);
    out += QLatin1Char(kHex[b & 15]);
  }
  return out;
}

void Long2Byte(int32_t value, QByteArray& row, int index, int width) {
  const int bytes = width == 2 ? 2 : 4;
  if (index < 0) return;
  // The row never shrinks: four bytes at index 6 of a 7-byte row make it 10 bytes long.
  if (row.size() < index + bytes) row.resize(index + bytes, '\0');
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < bytes; ++i) row[index + i] = static_cast<char>((bits >> (8 * (bytes - 1 - i))) & 0xFF);
}

}  // namespace Convert
