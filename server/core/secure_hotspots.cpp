/*
 * Converts the parsed secure hotspot entries to SecureHotspot values in list order, or returns an
 * empty list when list_settings.h is absent.
 */
#include "secure_hotspots.h"

#if __has_include("list_settings.h")
#include "list_settings.h"

QList<SecureHotspot> ReadSecureHotspots(const QString& value) {
  QList<SecureHotspot> out;
  for (const SecureSSID& entry : ParseSecureSSIDs(value)) out.append(SecureHotspot{entry.name, entry.protocol, entry.key});
  return out;
}
#else
QList<SecureHotspot> ReadSecureHotspots(const QString&) { return {}; }  // until the list values are built
#endif
