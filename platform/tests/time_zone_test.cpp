#include "time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class TimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qgetenv("TZ");
    hadTz_ = qEnvironmentVariableIsSet("TZ");
  }
  void TearDown() override {
    if (hadTz_)
      qputenv("TZ", saved_);
    else
      qunsetenv("TZ");
    tzset();
  }
  static void UseZone(const char* tz) {
    qputenv("TZ", tz);
    tzset();
  }
  QByteArray saved_;
  bool hadTz_ = false;
};

const QDateTime kWinter(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
const QDateTime kSummer(QDate(2024, 7, 10), QTime(12, 0), Qt::UTC);

TEST_F(TimeZoneTest, BiasIsMinutesToAddToLocalForUtc) {
  struct Case {
    const char* tz;
    const QDateTime& at;
    int bias, daylightBias, total;
    bool inForce, hasRule;
  } cases[] = {
      {"UTC", kSummer, 0, 0, 0, false, false},
      {"America/New_York", kWinter, 300, -60, 300, false, true},
      {"America/New_York", kSummer, 300, -60, 240, true, true},
      {"Australia/Sydney", kWinter, -600, -60, -660, true, true},
      {"Asia/Kolkata", kSummer, -330, 0, -330, false, false},
  };
  for (const Case& c : cases) {
    UseZone(c.tz);
    const TimeZoneBias b = ReadTimeZoneBias(c.at);
    EXPECT_EQ(b.bias, c.bias) << c.tz;
    EXPECT_EQ(b.daylightBias, c.daylightBias) << c.tz;
    EXPECT_EQ(b.TotalBias(), c.total) << c.tz;
    EXPECT_EQ(b.daylightInForce, c.inForce) << c.tz;
    EXPECT_EQ(b.hasDaylightRule, c.hasRule) << c.tz;
  }
}

}  // namespace
