/*
 * Pins the bytes of unit packets and acknowledgement replies, then sends both through builder and
 * parser and compares the fields. The fixed bytes matter because a round trip alone would also
 * pass if both sides shared the same mistake. The refusal cases spoil the length, the hash keys or
 * the layout and expect no result.
 */
#include "unit_packet.h"

#include <gtest/gtest.h>

namespace {

// The default keys, shared by builder and parser; a test that needs a mismatch makes its own.
const Hash::HashKeys kKeys;

TEST(UnitPacket, LayoutAndHash) {
  UnitPacketFields f;
  f.unitId = "0123456789ab";
  f.partial = true;
  f.packetNo = 300;
  f.passByte = 0xFE;
  f.records = {DPRecord{PackedTime{26, 1, 2, 3, 4, 5}.Pack(), 1, 2, 3}};
  const QByteArray p = BuildUnitPacket(f, kKeys);
  // 19 bytes of header and one record of 14 make 33. PacketSize leaves out the first 6 bytes, so
  // it is 27.
  ASSERT_EQ(p.size(), 19 + 14);
  EXPECT_EQ(ReadU16(p.constData() + 4), 13 + 14);  // PacketSize
  EXPECT_EQ(p.mid(6, 6), QByteArray::fromHex("0123456789AB"));
  EXPECT_EQ(p.mid(12, 4), Hash::IDHash(QByteArray::fromHex("0123456789ab"), kKeys));
  // The partial flag is the top bit of the word: 0x8000 with 300 (0x12C) gives 0x812C.
  EXPECT_EQ(ReadU16(p.constData() + 16), 0x8000 | 300);
  EXPECT_EQ(static_cast<uint8_t>(p[18]), 0xFE);
  EXPECT_TRUE(Hash::CheckFrame(p, false, kKeys));
  // The length is right, but G is not a hex digit.
  EXPECT_TRUE(UnitIdBytes("01234567890G").isEmpty());
}

// What the unit builds, the server reads back field for field: full and partial packets, no
// record, many, the highest packet number and the largest packet.
TEST(UnitPacket, RoundTrip) {
  const DPRecord a{PackedTime{26, 12, 31, 23, 59, 59}.Pack(), -54000000, 108000000, 0xF5FF};
  const DPRecord b{PackedTime{1, 1, 1, 0, 0, 0}.Pack(), 1, -1, 0};
  // The last row holds as many whole records as fit: (32767 - 13) / 14 is 2339, which gives a
  // PacketSize of 32759.
  for (const UnitPacketFields& f :
       {UnitPacketFields{"0123456789AB", false, 0, 255, {}}, UnitPacketFields{"ABCDEF012345", true, 32767, 0, {a}},
        UnitPacketFields{"000000000001", false, 12, 254, {a, b, a}},
        UnitPacketFields{"FFFFFFFFFFFF", false, 1, 1, QList<DPRecord>((kMaxPacketSize - 13) / kRecordSize, b)}}) {
    SCOPED_TRACE(f.unitId.toStdString());
    const QByteArray packet = BuildUnitPacket(f, kKeys);
    const auto header = ReadUnitPacketHeader(packet);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->packetSize, packet.size() - 6);
    EXPECT_EQ(header->unitIdBytes, UnitIdBytes(f.unitId));
    EXPECT_EQ(header->idHash, Hash::IDHash(UnitIdBytes(f.unitId), kKeys));
    EXPECT_EQ(header->RecordCount(), f.records.size());

    const auto parsed = ParseUnitPacket(packet, kKeys);
    ASSERT_TRUE(parsed);
    // The parser returns the ID in upper case, so the table uses upper case throughout.
    EXPECT_EQ(parsed->unitId, f.unitId);
    EXPECT_EQ(parsed->partial, f.partial);
    EXPECT_EQ(parsed->packetNo, f.packetNo);
    EXPECT_EQ(parsed->passByte, f.passByte);
    ASSERT_EQ(parsed->records.size(), f.records.size());
    for (qsizetype i = 0; i < f.records.size(); ++i) EXPECT_EQ(parsed->records[i].Bytes(), f.records[i].Bytes());
  }
}

TEST(UnitPacket, ReaderRefusesWhatDoesNotHold) {
  const QByteArray packet = BuildUnitPacket({"0123456789AB", false, 5, 1, {DPRecord{}}}, kKeys);
  EXPECT_FALSE(ReadUnitPacketHeader(packet.left(18)));
  EXPECT_TRUE(ReadUnitPacketHeader(packet.left(19)));  // the header alone is read; checks come after
  // One byte less or more no longer agrees with PacketSize, which was written for the original
  // length.
  EXPECT_FALSE(ParseUnitPacket(packet.left(packet.size() - 1), kKeys));
  EXPECT_FALSE(ParseUnitPacket(packet + 'x', kKeys));
  Hash::HashKeys other;
  // A single different bit in the seed is enough for the hash to fail.
  other.seed ^= 1;
  EXPECT_FALSE(ParseUnitPacket(packet, other));
  // Bytes after the last whole record are covered by the hash but not read.
  const QByteArray tail = Hash::Frame(packet.mid(6) + "abc", false, kKeys);
  // The body is now 13 + 14 + 3 = 30 bytes and is framed anew, so the hash holds; (30 - 13) / 14
  // still gives one record.
  ASSERT_TRUE(ParseUnitPacket(tail, kKeys));
  EXPECT_EQ(ParseUnitPacket(tail, kKeys)->records.size(), 1);
}

TEST(UnitPacket, ReceivedMarkAndAckListEntries) {
  DPRecord r;
  // With all bits set, a clear that hits a wrong bit or the wrong record shows up.
  r.speedHeading = 0xFFFF;
  QByteArray packet = BuildUnitPacket({"0123456789AB", true, 7, 9, {r, r}}, kKeys);
  ClearReceivedMark(packet, 1);
  EXPECT_EQ(DPRecord::Read(packet, UnitRecordOffset(0)).speedHeading, 0xFFFF);
  EXPECT_EQ(DPRecord::Read(packet, UnitRecordOffset(1)).speedHeading, 0xFFFF & ~kReceivedMarkBit);

  // Six full packets: the list keeps the last five, newest first.
  QByteArray ackList;
  for (int no = 1; no <= 6; ++no) PushAckEntry(ackList, BuildUnitPacket({"0123456789AB", false, no, 254, {}}, kKeys));
  ASSERT_EQ(ackList.size(), kMaxAckEntries * kAckEntrySize);
  // Packet 6 is at the front with its pass byte 254 (FE). Packet 1 has dropped off the end, so the
  // last entry is packet 2.
  EXPECT_EQ(ackList.left(3), QByteArray("\x00\x06\xFE", 3));
  EXPECT_EQ(ackList.right(3), QByteArray("\x00\x02\xFE", 3));
}

// What the server builds, the unit reads back: both forms, an empty list and a full one.
TEST(AckReply, RoundTrip) {
  // Five entries of three bytes: the first is full packet 12 with pass byte 254, the second
  // partial packet 1, the third the highest packet number, 32767.
  const QByteArray entries = QByteArray::fromHex(
      "000CFE800101"
      "7FFF00000000"
      "000001");
  const QByteArray ssids = QByteArray(1, '\1') + "\nHome\n\nWork\nWPA2~key\n";
  for (const bool longForm : {true, false}) {
    for (const qsizetype count : {0, 1, 5}) {
      SCOPED_TRACE(testing::Message() << longForm << ' ' << count);
      const QByteArray list = entries.left(count * kAckEntrySize);
      const QByteArray reply = BuildAckReply(longForm, list, ssids, kKeys);
      const auto ack = ParseAckReply(reply, kKeys);
      ASSERT_TRUE(ack);
      EXPECT_EQ(ack->longForm, longForm);
      ASSERT_EQ(ack->ackList.size(), count);
      EXPECT_EQ(ack->ackList.join(), list);
      // The short form has no room for the network list, so the one passed in is dropped.
      EXPECT_EQ(ack->ssidList, longForm ? ssids : QByteArray());
    }
  }
  // The bytes of the two forms.
  EXPECT_EQ(BuildAckReply(true, entries.left(3), QByteArray("\0\n\n\n\n", 5), kKeys).mid(6),
            QByteArray("\x01\x01\x00\x0C\xFE\x00\n\n\n\n", 10));
  // The first zero marks the short form and no count follows: the next three bytes are already the
  // entry.
  EXPECT_EQ(BuildAckReply(false, entries.left(3), "ignored", kKeys).mid(6), QByteArray("\x00\x00\x0C\xFE", 4));
}

TEST(AckReply, ParsesBothFormsAndRefusesBadOnes) {
  const QByteArray entry("\x00\x05\x01", 3);
  // The zero byte is made by count, because a plain string literal would end at it.
  const QByteArray ssids = QByteArray(1, '\0') + "\n\n\n\n";
  auto ack = ParseAckReply(Hash::Frame(QByteArray("\x01\x01", 2) + entry + ssids, false, kKeys), kKeys);
  ASSERT_TRUE(ack);
  EXPECT_TRUE(ack->longForm);
  ASSERT_EQ(ack->ackList.size(), 1);
  EXPECT_EQ(ack->ackList[0], entry);
  EXPECT_EQ(ack->ssidList, ssids);
  // Without a count byte the number of entries follows from the length: (7 - 1) / 3 = 2.
  auto shortAck = ParseAckReply(Hash::Frame(QByteArray(1, '\0') + entry + entry, false, kKeys), kKeys);
  ASSERT_TRUE(shortAck);
  EXPECT_FALSE(shortAck->longForm);
  EXPECT_EQ(shortAck->ackList.size(), 2);
  EXPECT_FALSE(ParseAckReply(QByteArray("\x01\x02\x03"), kKeys));
  // The frame is correct here, so the refusal comes from the layout: nine entries are announced
  // and none follow.
  EXPECT_FALSE(ParseAckReply(Hash::Frame(QByteArray("\x01\x09", 2), false, kKeys), kKeys));
}

}  // namespace
