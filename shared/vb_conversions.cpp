/*
 * Turns text into doubles, 16-bit and 32-bit integers and Booleans. ParseNumber is the one number
 * parser: it returns nothing for text it cannot convert, which IsNumeric reports as false and
 * Number turns into a type mismatch error. CInt and CLng then pass the double through
 * RoundChecked, which rounds it and checks the range, so a text can fail in two distinct ways
 * while a double can only overflow.
 */
#include "vb_conversions.h"

#include <cmath>
#include <limits>
#include <optional>

#include "run_error.h"

namespace Vb {
namespace {

// The digit count, not the value, picks the width: FFFF has four digits and gives -1, 0FFFF has
// five and gives 65535. Eight digits fill 32 bits, so longer input is refused.
std::optional<double> ParseHex(const QString& digits) {
  if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
  bool ok = false;
  const uint32_t bits = digits.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  // Up to four digits read as a 16-bit value, longer as a 32-bit value, both two's complement.
  if (digits.size() <= 4) return static_cast<double>(static_cast<int16_t>(bits));
  return static_cast<double>(static_cast<int32_t>(bits));
}

std::optional<double> ParseNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) return ParseHex(t.mid(2));
  for (QChar c : t) {
    // Only what the C locale's decimal form can hold: no thousands separators, no "inf"/"nan".
    if (!(c.isDigit() || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
  }
  bool ok = false;
  const double value = t.toDouble(&ok);  // QString::toDouble is locale-independent
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

double Number(const QString& text) {
  const auto value = ParseNumber(text);
  if (!value) throw RunError(kErrTypeMismatch);
  return *value;
}

template <class Int>
Int RoundChecked(double value) {
  if (!std::isfinite(value)) throw RunError(kErrOverflow);
  // Rounding comes before the range test: for int16_t, 32767.4 becomes 32767 and passes, while
  // 32767.5 becomes 32768 and overflows.
  const double rounded = std::nearbyint(value);  // default rounding mode: halves to even
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max()))
    throw RunError(kErrOverflow);
  return static_cast<Int>(rounded);
}

}  // namespace

double CDbl(const QString& text) { return Number(text); }
int16_t CInt(double value) { return RoundChecked<int16_t>(value); }
int32_t CLng(double value) { return RoundChecked<int32_t>(value); }
int16_t CInt(const QString& text) { return CInt(Number(text)); }
int32_t CLng(const QString& text) { return CLng(Number(text)); }

bool CBool(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  return Number(t) != 0.0;
}

bool IsNumeric(const QString& text) { return ParseNumber(text).has_value(); }

}  // namespace Vb
