/*
 * Packs the mode, the hotspot names and the secure entries into one Latin-1 byte string.
 * "Permitted" with names A and B and no secure entries gives byte 0, LF, "A", LF, "B", LF, LF, LF.
 */
#include "ssid_list.h"

QByteArray BuildSSIDList(const QString& mode, const QStringList& names, const QList<SecureHotspot>& secure) {
  QByteArray list;
  list.append(mode == QLatin1String("Permitted") ? '\0' : '\1');
  list.append('\n');
  list += names.join(QLatin1Char('\n')).toLatin1();
  list += "\n\n";
  for (qsizetype i = 0; i < secure.size(); ++i) {
    if (i > 0) list.append('\n');
    list += secure[i].ssid.toLatin1() + '\n' + secure[i].protocol.toLatin1() + '~' + secure[i].key.toLatin1();
  }
  list.append('\n');
  return list;
}
