/*
 * Pins the record's big-endian layout and checks that reading written bytes restores the fields.
 */
#include "dp_record.h"

#include <gtest/gtest.h>

namespace {

TEST(DPRecord, BigEndianRoundTrip) {
  DPRecord r{0x6A2B3C4D, -600000, 12345678, 0xF3FF};
  const QByteArray bytes = r.Bytes();
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x6A);
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 0xFF);  // negative latitude
  EXPECT_EQ(static_cast<uint8_t>(bytes[12]), 0xF3);
  const DPRecord back = DPRecord::Read(bytes.constData());
  EXPECT_EQ(back.lat, -600000);
  EXPECT_EQ(back.lon, 12345678);
  // 0xF3FF >> 12 is 15; the low nine bits give 0x1FF although bit 9 is set too.
  EXPECT_EQ(back.Heading(), 15);
  EXPECT_EQ(back.Speed(), 0x1FF);
}

}  // namespace
