/*
 * Checks the conversions of text to numbers and booleans against accepted spellings, and the error
 * number raised for bad input. ErrorOf runs the callable and returns that number, with 0 meaning
 * that nothing was raised.
 */
#include "vb_conversions.h"

#include <gtest/gtest.h>

#include <functional>

#include "run_error.h"
#include "run_error_of.h"

namespace {

TEST(VbConversions, NumbersRoundHalvesToEvenInTheCLocale) {
  struct Row {
    const char* text;
    int expected;
  };
  // Halves go to the even neighbour, so 1.5 and 2.5 both give 2. &HFFFF is taken as a 16-bit
  // pattern and gives -1, not 65535.
  for (const Row& row : {Row{"0.5", 0}, Row{"1.5", 2}, Row{"2.5", 2}, Row{"-2.5", -2}, Row{" 42 ", 42},
                         Row{"&H1F", 31}, Row{"&HFFFF", -1}, Row{"1e3", 1000}, Row{"+7", 7}}) {
    EXPECT_EQ(Vb::CInt(QString::fromLatin1(row.text)), row.expected) << row.text;
  }
  EXPECT_EQ(Vb::CLng(QStringLiteral("2147483647")), INT32_MAX);
  EXPECT_DOUBLE_EQ(Vb::CDbl(QStringLiteral("-0.125")), -0.125);
}

TEST(VbConversions, BadTextIsTypeMismatchAndRangeIsOverflow) {
  for (const char* text : {"", "abc", "1,5", "1 2", "inf", "nan", "&H", "&HXYZ", "12abc"}) {
    EXPECT_EQ(ErrorOf([&] { Vb::CInt(QString::fromLatin1(text)); }), kErrTypeMismatch) << text;
    EXPECT_FALSE(Vb::IsNumeric(QString::fromLatin1(text))) << text;
  }
  // Rounding comes before the range check: 32767.5 becomes 32768 and overflows, while the next
  // value rounds back into range.
  EXPECT_EQ(ErrorOf([] { Vb::CInt(QStringLiteral("32767.5")); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { Vb::CInt(QStringLiteral("-32768.5")); }), 0);  // rounds to -32768
  EXPECT_EQ(ErrorOf([] { Vb::CLng(QStringLiteral("2147483648")); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { Vb::CLng(1e300); }), kErrOverflow);
}

TEST(VbConversions, Booleans) {
  EXPECT_TRUE(Vb::CBool(QStringLiteral("TRUE")));
  EXPECT_FALSE(Vb::CBool(QStringLiteral("false")));
  EXPECT_TRUE(Vb::CBool(QStringLiteral("-1")));
  EXPECT_FALSE(Vb::CBool(QStringLiteral("0")));
  EXPECT_EQ(ErrorOf([] { Vb::CBool(QStringLiteral("yes")); }), kErrTypeMismatch);
}

}  // namespace
