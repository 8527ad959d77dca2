/*
 * Reads the hour fields of a file name by position, with one template serving both string types.
 * Digits and the dash are checked, calendar ranges are not.
 */
#include "hour_file_name.h"

namespace {

constexpr int kKeyLength = 8;  // "YYMMDDhh"

int Digit(char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : -1; }
int Digit(char c) { return Digit(char16_t(static_cast<unsigned char>(c))); }
int Digit(QChar c) { return Digit(char16_t(c.unicode())); }

// The two-digit number at text[at], or -1.
template <typename Text>
int TwoDigits(const Text& text, int at) {
  const int high = Digit(text[at]), low = Digit(text[at + 1]);
  return high < 0 || low < 0 ? -1 : high * 10 + low;
}

template <typename Text, typename Char>
std::optional<HourFileName> ParseText(const Text& name, qsizetype size, Char dash) {
  // Going first, the size test keeps index 8 and the digit reads below inside the name.
  if (size <= kKeyLength || name[kKeyLength] != dash) return std::nullopt;
  int field[4];
  // The pairs start at 0, 2, 4 and 6: "24031507-" gives 24, 3, 15 and 7.
  for (int k = 0; k < 4; ++k)
    if ((field[k] = TwoDigits(name, 2 * k)) < 0) return std::nullopt;
  return HourFileName{field[0], field[1], field[2], field[3]};
}

}  // namespace

std::optional<HourFileName> HourFileName::Parse(std::string_view name) {
  return ParseText(name, qsizetype(name.size()), '-');
}

std::optional<HourFileName> HourFileName::Parse(const QString& name) {
  return ParseText(name, name.size(), QLatin1Char('-'));
}

int HourFileName::HourOfDay(const QString& name) {
  // The first six characters are not looked at, so "abcdef07-" gives 7.
  if (name.size() <= kKeyLength || name[kKeyLength] != QLatin1Char('-')) return -1;
  return TwoDigits(name, 6);
}
