/*
 * Checks the byte-to-text dump and the integer writer that patches big-endian bytes into a
 * caller's array.
 */
#include "byte_conversions.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteConversions, DsplyShowsEveryByteAsBackslashHex) {
  EXPECT_EQ(Convert::Dsply(QByteArray("\x00\x0A\xFF", 3)), "\\00\\0A\\FF");
  EXPECT_EQ(Convert::Dsply({}), "");
}

TEST(ByteConversions, Long2ByteWritesBigEndianInPlace) {
  QByteArray row(6, '\x11');
  Convert::Long2Byte(-1, row, 1, 4);
  EXPECT_EQ(row, QByteArray("\x11\xFF\xFF\xFF\xFF\x11", 6));
  Convert::Long2Byte(300, row, 0, 2);
  EXPECT_EQ(row.left(2), QByteArray("\x01\x2C", 2));
  QByteArray grown;
  // The array grows to offset plus width, 2 + 4 = 6, with zeros in the gap.
  Convert::Long2Byte(INT32_MIN, grown, 2, 4);
  EXPECT_EQ(grown, QByteArray("\x00\x00\x80\x00\x00\x00", 6));
}

}  // namespace
