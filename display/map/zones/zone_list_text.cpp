#include "map/zones/zone_list_text.h"

namespace {

QString Coordinate(double value) {
  if (value == 0) value = 0;  // no "-" before a zero
  const QString digits = QString::asprintf(value < 0 ? "%011.6f" : "%010.6f", value);
  return digits.rightJustified(11, QLatin1Char(' '));
}

}  // namespace

QString ZoneListText(const ZoneEntry& zone, int nestingLevel, bool topLevelAlerted) {
  QString text;
  text.reserve(2 + 23 * zone.vertices.size());
  text += (nestingLevel + (topLevelAlerted ? 0 : 1)) % 2 == 1 ? QLatin1Char('T') : QLatin1Char('F');
  for (const ZoneVertex& v : zone.vertices) {
    text += QLatin1Char('T');
    text += Coordinate(v.lat);
    text += Coordinate(v.lon);
  }
  text += QLatin1Char('F');
  return text;
}
