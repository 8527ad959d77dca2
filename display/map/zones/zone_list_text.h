#pragma once
// The text of one zone for the map page's zone list (page field TxtZL): a flag, "T" when the
// zone's inside is an alert area by the alternating rule, then "T" and latitude and longitude
// per vertex, each "000.000000" right-aligned in 11 characters, and a final "F".
#include <QString>

#include "zone_file.h"

QString ZoneListText(const ZoneEntry& zone, int nestingLevel, bool topLevelAlerted);
