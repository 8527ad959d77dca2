#include "server_time_zone.h"

#include <QDateTime>

#include "time_zone.h"

// The same reading as the display's, so hour-file names end with the same base bias whatever
// the season the server was started in.
ServerBias ReadServerBias() {
  const TimeZoneBias zone = ReadTimeZoneBias(QDateTime::currentDateTimeUtc());
  ServerBias bias;
  bias.totalBias = zone.TotalBias();
  bias.biasText = QString::number(zone.bias / 60.0);
  return bias;
}
