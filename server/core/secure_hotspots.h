#pragma once
#include <QList>
#include <QString>

#include "ssid_list.h"

// The entries of "SecureSSIDs" with their keys in clear. Throws RunError when the value
// cannot be read.
QList<SecureHotspot> ReadSecureHotspots(const QString& value);
