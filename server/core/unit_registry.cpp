/*
 * Walks the unit list once and fills all the unit tables in step, so that index k means the same
 * unit in each. A bad or repeated ID throws out of the walk, and the caller gets no table.
 */
#include "unit_registry.h"

#include "run_error.h"
#include "unit_packet.h"

namespace UnitRegistry {

UnitTable Register(const QString& unitList, const Hash::HashKeys& keys,
                   const std::function<void(const QString&)>& makeFolder) {
  UnitTable table;
  table.UnitList = unitList;
  qsizetype p = 0;  // the entry's flag character
  for (int k = 1; k <= 9999; ++k) {
    const qsizetype q = unitList.indexOf(QLatin1Char('~'), p);
    if (q < 0 || q <= p) break;
    const QString id = unitList.mid(p + 1, 12);
    const QByteArray bytes = UnitIdBytes(id);
    if (bytes.isEmpty()) throw RunError(kErrInvalidArgument, QStringLiteral("Invalid unit ID \"%1\"").arg(id));
    if (table.UnitIndexByID.contains(id) || table.UnitIDByBytes.contains(bytes))
      throw RunError(kErrInvalidArgument, QStringLiteral("Unit ID \"%1\" is listed twice").arg(id));
    QString mac;
    for (int i = 0; i < 6; ++i) mac += id.mid(2 * i, 2) + (i < 5 ? QStringLiteral(":") : QStringLiteral("_"));
    table.UnitMacList += mac;
    // Called after both ID checks, so a refused ID gets no folder.
    makeFolder(id);
    table.UnitIndexByID.insert(id, k);
    table.UnitIDByBytes.insert(bytes, id);
    table.IDHashes.append(Hash::IDHash(bytes, keys));
    table.UnitBytes.append(bytes);
    table.UnitIDs.append(id);
    // For "XAABBCCDDEEFFVan~" p is 0 and q is 16, so the description is the 3 characters from 13,
    // "Van"; with q at 13 it is empty.
    table.UnitDescriptions.append(q > p + 13 ? unitList.mid(p + 13, q - p - 13) : QString());
    p = q + 1;
  }
  return table;
}

int SocketCount(const QString& unitList) { return static_cast<int>(unitList.count(QLatin1Char('~'))); }

}  // namespace UnitRegistry
