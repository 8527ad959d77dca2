#include "server_time_zone.h"

#include <QDateTime>
#include <QTimeZone>

ServerBias ReadServerBias() {
  const QTimeZone zone = QTimeZone::systemTimeZone();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const int baseBias = -zone.standardTimeOffset(now) / 60;
  ServerBias bias;
  bias.totalBias = -zone.offsetFromUtc(now) / 60;
  bias.biasText = QString::number(baseBias / 60.0);
  return bias;
}
