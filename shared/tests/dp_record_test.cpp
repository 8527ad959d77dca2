#include "dp_record.h"

#include <gtest/gtest.h>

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

TEST(PackedTime, Validity) {
  struct Case {
    PackedTime t;
    bool valid;
  } cases[] = {
      {{26, 1, 1, 0, 0, 0}, true},   {{0, 1, 1, 0, 0, 0}, false},  {{26, 0, 1, 0, 0, 0}, false},
      {{26, 13, 1, 0, 0, 0}, false}, {{26, 1, 0, 0, 0, 0}, false}, {{26, 2, 31, 0, 0, 0}, true},
      {{26, 1, 1, 24, 0, 0}, false}, {{26, 1, 1, 0, 60, 0}, false}, {{26, 1, 1, 0, 0, 60}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PackedTime::Unpack(c.t.Pack()).IsValid(), c.valid) << c.t.UtcText().toStdString();
}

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
  EXPECT_EQ(back.Heading(), 15);
  EXPECT_EQ(back.Speed(), 0x1FF);
}

}  // namespace
