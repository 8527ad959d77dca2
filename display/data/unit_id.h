#pragma once
// A unit's ID as the data folder, the relay and the server know it.
#include <QStringView>

// 12 hex digits: anything else would shift the IDs after it in a lookup or a request, or name
// no unit folder.
inline bool IsUnitId(QStringView id) {
  if (id.size() != 12) return false;
  for (QChar c : id) {
    const char16_t u = c.unicode();
    if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f'))) return false;
  }
  return true;
}
