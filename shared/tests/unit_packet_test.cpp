#include "unit_packet.h"

#include <gtest/gtest.h>

namespace {

const Hash::HashKeys kKeys;

TEST(UnitPacket, LayoutAndHash) {
  UnitPacketFields f;
  f.unitId = "0123456789ab";
  f.partial = true;
  f.packetNo = 300;
  f.passByte = 0xFE;
  f.records = {DPRecord{PackedTime{26, 1, 2, 3, 4, 5}.Pack(), 1, 2, 3}};
  const QByteArray p = BuildUnitPacket(f, kKeys);
  ASSERT_EQ(p.size(), 19 + 14);
  EXPECT_EQ(ReadU16(p.constData() + 4), 13 + 14);  // PacketSize
  EXPECT_EQ(p.mid(6, 6), QByteArray::fromHex("0123456789AB"));
  EXPECT_EQ(p.mid(12, 4), Hash::IDHash(QByteArray::fromHex("0123456789ab"), kKeys));
  EXPECT_EQ(ReadU16(p.constData() + 16), 0x8000 | 300);
  EXPECT_EQ(static_cast<uint8_t>(p[18]), 0xFE);
  EXPECT_TRUE(Hash::CheckFrame(p, false, kKeys));
  EXPECT_TRUE(UnitIdBytes("01234567890G").isEmpty());
}

TEST(AckReply, ParsesBothFormsAndRefusesBadOnes) {
  const QByteArray entry("\x00\x05\x01", 3);
  const QByteArray ssids = QByteArray(1, '\0') + "\n\n\n\n";
  auto ack = ParseAckReply(Hash::Frame(QByteArray("\x01\x01", 2) + entry + ssids, false, kKeys), kKeys);
  ASSERT_TRUE(ack);
  EXPECT_TRUE(ack->longForm);
  ASSERT_EQ(ack->ackList.size(), 1);
  EXPECT_EQ(ack->ackList[0], entry);
  EXPECT_EQ(ack->ssidList, ssids);
  auto shortAck = ParseAckReply(Hash::Frame(QByteArray(1, '\0') + entry + entry, false, kKeys), kKeys);
  ASSERT_TRUE(shortAck);
  EXPECT_FALSE(shortAck->longForm);
  EXPECT_EQ(shortAck->ackList.size(), 2);
  EXPECT_FALSE(ParseAckReply(QByteArray("\x01\x02\x03"), kKeys));
  EXPECT_FALSE(ParseAckReply(Hash::Frame(QByteArray("\x01\x09", 2), false, kKeys), kKeys));
}

}  // namespace
