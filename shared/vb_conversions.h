#pragma once
// The conversions the display's settings and input boxes rely on: text to number and Boolean
// in the C locale (never the user's), rounding halves to the even number. A text that does not
// convert is RunError 13 (type mismatch), a value out of the target's range RunError 6.
// Accepted number texts: blanks around, a sign, digits with an optional "." fraction and an
// optional exponent, or "&H" hexadecimal ("&HFFFF" is -1 as a 16-bit value, as in CInt).
#include <QString>
#include <cstdint>

namespace Vb {

double CDbl(const QString& text);
int16_t CInt(const QString& text);
int32_t CLng(const QString& text);
int16_t CInt(double value);
int32_t CLng(double value);
// "True"/"False" in any letter case, or a number (0 is False).
bool CBool(const QString& text);
bool IsNumeric(const QString& text);

}  // namespace Vb
