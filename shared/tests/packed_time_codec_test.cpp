#include "packed_time_codec.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "dp_record.h"

namespace {

TEST(PackedTime, PackUnpackAndTexts) {
  PackedTime t{26, 12, 14, 23, 30, 5};
  const uint32_t packed = t.Pack();
  EXPECT_EQ(packed, (26u << 26) | (12u << 22) | (14u << 17) | (23u << 12) | (30u << 6) | 5u);
  const PackedTime back = PackedTime::Unpack(packed | kFreshMark);  // the fresh mark is not time
  EXPECT_EQ(back.year, 26);
  EXPECT_EQ(back.second, 5);
  EXPECT_EQ(back.UtcText(), "12-14-26 23:30:05");
  EXPECT_EQ(back.HourKeyText(), "26121423");
  EXPECT_EQ(HourKey16(packed), packed & 0xFFFF);
}

// Edge dates against the calendar: the packed value, the way back to the date-time, and both
// rules. The two rules differ where the server stores what the display cannot show (31 April,
// 29 February of a common year) and on the year 2000, which the server refuses.
TEST(PackedTime, EdgeDatesAgainstTheCalendar) {
  struct Case {
    int year, month, day, hour, minute, second;
    uint32_t packed;
    bool calendar;  // IsCalendarTime: a real date and time
    bool valid;     // IsValid: the server's intake rule
  } cases[] = {
      {2000, 1, 1, 0, 0, 0, 0x00420000u, true, false},      // the first representable time
      {2031, 12, 31, 23, 59, 59, 0x7F3F7EFBu, true, true},  // the last
      {2000, 2, 29, 12, 0, 0, 0x00BAC000u, true, false},    // leap: divisible by 400
      {2024, 2, 29, 0, 0, 0, 0x60BA0000u, true, true},      // leap
      {2025, 2, 29, 0, 0, 0, 0x64BA0000u, false, true},     // common year
      {2025, 2, 28, 23, 59, 59, 0x64B97EFBu, true, true},   //
      {2026, 4, 31, 10, 0, 0, 0x693EA000u, false, true},    // April has 30 days
      {2026, 4, 30, 10, 0, 0, 0x693CA000u, true, true},    {2026, 12, 14, 20, 7, 9, 1797079497u, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    const PackedTime fields{c.year - 2000, c.month, c.day, c.hour, c.minute, c.second};
    const uint32_t packed = fields.Pack();
    EXPECT_EQ(packed, c.packed);
    EXPECT_EQ(PackedTime::Unpack(packed).Pack(), packed);
    EXPECT_EQ(fields.IsCalendarTime(), QDate(c.year, c.month, c.day).isValid());
    EXPECT_EQ(fields.IsCalendarTime(), c.calendar);
    EXPECT_EQ(fields.IsValid(), c.valid);
    if (!c.calendar) continue;
    const QDateTime when(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second), Qt::UTC);
    EXPECT_EQ(PackedTime::FromDateTime(when).Pack(), packed);
  }
  EXPECT_EQ(PackedTime::FromDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)).Pack(), 0x00420000u);
  EXPECT_FALSE(PackedTime::HoldsYear(1999));
  EXPECT_TRUE(PackedTime::HoldsYear(2000));
  EXPECT_TRUE(PackedTime::HoldsYear(2031));
  EXPECT_FALSE(PackedTime::HoldsYear(2032));
}

// Every day number 0-31 of every month 0-15 of every year the form holds, against the calendar;
// the times of day at their bounds; and packed values ascending with the time.
TEST(PackedTime, EveryDayOfEveryYearAgainstTheCalendar) {
  uint32_t previous = 0;
  for (int year = 0; year <= 31; ++year)
    for (int month = 0; month <= 15; ++month)
      for (int day = 0; day <= 31; ++day) {
        const PackedTime t{year, month, day, 0, 0, 0};
        const bool real = month >= 1 && month <= 12 && QDate(2000 + year, month, day).isValid();
        ASSERT_EQ(t.IsCalendarTime(), real) << year << "-" << month << "-" << day;
        if (!real) continue;
        ASSERT_GT(t.Pack(), previous);
        previous = PackedTime{year, month, day, 23, 59, 59}.Pack();
      }
  EXPECT_FALSE(PackedTime::Unpack(0).IsCalendarTime());
}

// Each field at its bounds, against both rules: the server's intake rule refuses every field out
// of its range and the year 2000, while the display's takes the year 2000.
TEST(PackedTime, EveryFieldAtItsBounds) {
  struct Case {
    PackedTime fields;  // year - 2000, month, day, hour, minute, second
    bool valid;         // IsValid: the server's intake rule
    bool calendar;      // IsCalendarTime
  } cases[] = {
      {{26, 1, 1, 0, 0, 0}, true, true},        // every field at its lowest
      {{26, 12, 31, 23, 59, 59}, true, true},   // and at its highest
      {{26, 0, 15, 12, 0, 0}, false, false},    // month 0
      {{26, 13, 15, 12, 0, 0}, false, false},   // month 13
      {{26, 15, 15, 12, 0, 0}, false, false},   // the highest the month field holds
      {{26, 6, 0, 12, 0, 0}, false, false},     // day 0
      {{26, 6, 32, 12, 0, 0}, false, false},    // day 32
      {{26, 6, 15, 24, 0, 0}, false, false},    // hour 24
      {{26, 6, 15, 31, 0, 0}, false, false},    // the highest the hour field holds
      {{26, 6, 15, 12, 60, 0}, false, false},   // minute 60
      {{26, 6, 15, 12, 0, 60}, false, false},   // second 60
      {{26, 6, 15, 31, 63, 63}, false, false},  // every time field at its highest
      {{0, 6, 15, 12, 0, 0}, false, true},      // the year 2000: the server refuses it
      {{31, 6, 15, 12, 0, 0}, true, true},      // the last year
      {{0, 0, 0, 0, 0, 0}, false, false},       // the value 0
  };
  for (const Case& c : cases) {
    const PackedTime& t = c.fields;
    SCOPED_TRACE(testing::Message() << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute
                                    << ":" << t.second);
    EXPECT_EQ(t.IsValid(), c.valid);
    EXPECT_EQ(t.IsCalendarTime(), c.calendar);
  }
}

}  // namespace
