#pragma once
// The time-zone bias that the server takes once at start-up.
#include <QString>

struct ServerBias {
  int totalBias = 0;  // minutes west of UTC now, daylight saving included (UTC = local + bias)
  QString biasText;   // the base bias (no daylight saving) in hours: "5", "-1", "5.5"
};

// From the system time zone (TZ honoured).
ServerBias ReadServerBias();
