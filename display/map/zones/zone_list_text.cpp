/*
 * Builds a zone's text in a byte string and converts it once at the end. Each vertex adds 23
 * characters, a "T" and two padded numbers whose digits are written backwards from the end of a
 * small buffer.
 */
#include "map/zones/zone_list_text.h"

#include <cmath>
#include <string>

namespace {

// "000.000000" right-aligned in 11 characters, "-" before a negative value (not before one
// that rounds to zero).
void AppendCoordinate(std::string& text, double value) {
  if (!std::isfinite(value)) value = 0;
  // Rounding to whole millionths comes first, so -0.0000004 gives 0 and gets no sign. The cap
  // keeps the product at 1e18, within 64 bits.
  const long long micro = std::llround(std::min(std::abs(value), 1e12) * 1e6);
  char digits[40];
  char* end = digits + sizeof digits;
  char* p = end;
  long long rest = micro;
  for (int k = 0; k < 6; ++k, rest /= 10) *--p = char('0' + rest % 10);
  *--p = '.';
  for (int k = 0; k < 3 || rest > 0; ++k, rest /= 10) *--p = char('0' + rest % 10);
  if (value < 0 && micro != 0) *--p = '-';
  for (long pad = end - p; pad < 11; ++pad) text += ' ';
  text.append(p, end);
}

}  // namespace

QString ZoneListText(const ZoneEntry& zone, int nestingLevel, bool topLevelAlerted) {
  std::string text;
  text.reserve(2 + 23 * size_t(zone.vertices.size()));
  // Under an alerted top level, level 1 is odd and gives "T", level 2 gives "F"; a non-alert top
  // shifts this by one.
  text += (nestingLevel + (topLevelAlerted ? 0 : 1)) % 2 == 1 ? 'T' : 'F';
  for (const ZoneVertex& v : zone.vertices) {
    text += 'T';
    AppendCoordinate(text, v.lat);
    AppendCoordinate(text, v.lon);
  }
  text += 'F';
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
