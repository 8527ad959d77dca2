#include "time_zone.h"

#include <gtest/gtest.h>

#include <QTimeZone>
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
const QDateTime kDecember(QDate(2024, 12, 10), QTime(12, 0), Qt::UTC);
const QDateTime kRamadan(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC);

// Whatever the zone calls standard time, bias + daylight bias is the offset in force, and the
// daylight shift is one the zone really makes (west of the standard offset never positive).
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
      // Summer time declared standard, winter a negative shift.
      {"Europe/Dublin", kDecember, 0, -60, 0, false, true},
      {"Europe/Dublin", kSummer, 0, -60, -60, true, true},
      // An hour back for Ramadan only: neither half of the year shows it.
      {"Africa/Casablanca", kRamadan, 0, -60, 0, false, true},
      {"Africa/Casablanca", kDecember, -60, 0, -60, false, false},
      // A half-hour shift.
      {"Australia/Lord_Howe", kDecember, -630, -30, -660, true, true},
      {"Australia/Lord_Howe", kSummer, -630, -30, -630, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.at.toString(Qt::ISODate).toStdString());
    UseZone(c.tz);
    const TimeZoneBias b = ReadTimeZoneBias(c.at);
    EXPECT_EQ(b.bias, c.bias);
    EXPECT_EQ(b.daylightBias, c.daylightBias);
    EXPECT_EQ(b.TotalBias(), c.total);
    EXPECT_EQ(b.TotalBias(), -QTimeZone::systemTimeZone().offsetFromUtc(c.at) / 60);
    EXPECT_EQ(b.daylightInForce, c.inForce);
    EXPECT_EQ(b.hasDaylightRule, c.hasRule);
  }
}

}  // namespace
