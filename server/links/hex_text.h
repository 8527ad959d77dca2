#pragma once
// Hexadecimal digits in texts that peers send (unit IDs, relay addresses and ports).
#include <QStringView>

// True when text is not empty and holds only 0-9, a-f, A-F.
inline bool IsHexText(QStringView text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return false;
  }
  return !text.isEmpty();
}
