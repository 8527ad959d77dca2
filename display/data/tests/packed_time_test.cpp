/*
 * Checks the conversion between date-times and a 32-bit packed time in both directions.
 * Module1::UtcBias is shared state that shifts the decoded times, so the fixture resets the shell
 * before and after each test. Failures arrive as RunError numbers: 13 for a packed value that
 * makes no date, 6 for a date that cannot be packed.
 */
#include "data/packed_time.h"

#include <gtest/gtest.h>

#include "run_error.h"
#include "shell/module1.h"

namespace {

// The UTC tag keeps the test machine's time zone and daylight saving out of the comparisons.
QDateTime Naive(int y, int mo, int d, int h, int mi, int s) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

int32_t Pack(int y, int mo, int d, int h, int mi, int s) {
  return static_cast<int32_t>(PackedTime{y - 2000, mo, d, h, mi, s}.Pack());
}

class PackedTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { Module1::ResetShell(); }
  void TearDown() override { Module1::ResetShell(); }
};

TEST_F(PackedTimeTest, TextsAndLocalTimeFollowTheBias) {
  struct Case {
    int32_t bias;
    int32_t packed;
    QDateTime local;
    const char* longText;
    const char* shortText;
  };
  // The bias is in minutes and is subtracted from the packed time: 1797079497 holds 20:07:09, and
  // 300 minutes less is 15:07:09. The second value is the first minus 2^31, so only the top bit
  // differs and the result must not. With -60, 23:30 on 31 December moves into the next year.
  const Case cases[] = {
      {300, 1797079497, Naive(2026, 12, 14, 15, 7, 9), "12/14/26 03:07:09 PM", "03:07:09 p"},
      {300, -350404151, Naive(2026, 12, 14, 15, 7, 9), "12/14/26 03:07:09 PM", "03:07:09 p"},  // FreshMark
      {-60, Pack(2026, 12, 31, 23, 30, 0), Naive(2027, 1, 1, 0, 30, 0), "01/01/27 12:30:00 AM", "12:30:00 a"},
      {0, Pack(2026, 6, 1, 12, 0, 0), Naive(2026, 6, 1, 12, 0, 0), "06/01/26 12:00:00 PM", "12:00:00 p"},
      {0, Pack(2031, 3, 1, 0, 0, 0), Naive(2031, 3, 1, 0, 0, 0), "03/01/31 12:00:00 AM", "12:00:00 a"},
      {0, Pack(2030, 3, 1, 0, 0, 0), Naive(2030, 3, 1, 0, 0, 0), "03/01/30 12:00:00 AM", "12:00:00 a"},
      {300, Pack(2000, 1, 1, 2, 0, 0), Naive(1999, 12, 31, 21, 0, 0), "12/31/99 09:00:00 PM", "09:00:00 p"},
  };
  for (const Case& c : cases) {
    Module1::UtcBias = c.bias;
    QDateTime local;
    EXPECT_EQ(Module1::PackedToText(c.packed, false, local), QString::fromLatin1(c.longText)) << c.packed;
    EXPECT_EQ(local, c.local) << c.packed;
    QDateTime shortLocal;
    EXPECT_EQ(Module1::PackedToText(c.packed, true, shortLocal), QString::fromLatin1(c.shortText)) << c.packed;
    EXPECT_EQ(shortLocal, c.local);
  }
}

TEST_F(PackedTimeTest, ValuesThatMakeNoDateAreRefusedAndLeaveTheOutputAlone) {
  // Each bad field still fits its own bits, so it does not spill into its neighbour: month 13 fits
  // four bits, hour 24 five, second 63 six.
  const int32_t refused[] = {0,
                             Pack(2026, 13, 1, 0, 0, 0),
                             Pack(2026, 2, 30, 0, 0, 0),
                             Pack(2026, 1, 1, 24, 0, 0),
                             Pack(2026, 1, 1, 0, 60, 0),
                             Pack(2026, 1, 1, 0, 0, 63),
                             Pack(2026, 4, 0, 0, 0, 0)};
  for (int32_t packed : refused) {
    QDateTime local = Naive(2001, 1, 1, 0, 0, 0);
    try {
      Module1::PackedToText(packed, false, local);
      ADD_FAILURE() << packed << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Number(), 13);
    }
    EXPECT_EQ(local, Naive(2001, 1, 1, 0, 0, 0));
    EXPECT_FALSE(Module1::PackedToLocal(packed));
  }
  // Year 0 is a date here (2000), although the intake's own check calls it invalid.
  EXPECT_TRUE(Module1::PackedToLocal(Pack(2000, 2, 29, 0, 0, 0)));
}

TEST_F(PackedTimeTest, DateToPackedKeepsTheFieldsAndRefusesYearsThatDoNotFit) {
  // The month starts at bit 22 and the day at bit 17: 4194304 + 131072 = 4325376. No bias is
  // applied on this path.
  EXPECT_EQ(Module1::DateToPacked(Naive(2000, 1, 1, 0, 0, 0)), 4325376);
  EXPECT_EQ(Module1::DateToPacked(Naive(2026, 12, 14, 15, 7, 9)), 1797059017);
  EXPECT_EQ(Module1::DateToPacked(Naive(2031, 12, 31, 23, 59, 59)), 2134867707);
  // Year 2032 would need 32 * 2^26 = 2^31, one more than an int32_t holds.
  for (const QDateTime& when : {Naive(1999, 12, 31, 23, 59, 59), Naive(2032, 1, 1, 0, 0, 0), QDateTime()}) {
    try {
      Module1::DateToPacked(when);
      ADD_FAILURE() << when.toString().toStdString();
    } catch (const RunError& e) {
      EXPECT_EQ(e.Number(), 6);
    }
  }
}

TEST_F(PackedTimeTest, EveryYearRoundTripsWithoutBias) {
  for (int year = 2000; year <= 2031; ++year) {
    // The day stays within 1 to 28, so it exists in every month.
    const QDateTime t = Naive(year, 1 + year % 12, 1 + year % 28, year % 24, year % 60, (year * 7) % 60);
    QDateTime local;
    Module1::PackedToText(Module1::DateToPacked(t), false, local);
    EXPECT_EQ(local, t) << year;
  }
}

}  // namespace
