/*
 * Checks the header made of a 32-bit hash followed by the text length, in two bytes or four as the
 * flag chooses. Frame joins such a header to a body and CheckFrame verifies the result, here with
 * the same keys and flag on both sides.
 */
#include "hash_code.h"

#include <gtest/gtest.h>

namespace {

const Hash::HashKeys kKeys;

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

TEST(HashCode, EmptyTextIsSeedAndZeroLength) {
  EXPECT_EQ(Hash::HashCode({}, false, kKeys), Bytes({0x6D, 0x2B, 0x79, 0xF5, 0, 0}));
  EXPECT_EQ(Hash::HashCode({}, true, kKeys), Bytes({0x6D, 0x2B, 0x79, 0xF5, 0, 0, 0, 0}));
}

TEST(HashCode, LengthPartOfBothForms) {
  EXPECT_EQ(Hash::HashCode(QByteArray(12, 'a'), true, kKeys).right(4), Bytes({0, 0, 0, 12}));
  // The short form keeps the length modulo 65536: 70000 - 65536 = 4464 = 17 * 256 + 112.
  EXPECT_EQ(Hash::HashCode(QByteArray(70000, 'a'), false, kKeys).right(2), Bytes({17, 112}));
}

TEST(HashCode, OneStepRotatesRightBy13) {
  Hash::HashKeys keys{0, 0};
  // h = 0 ^ 1 ^ 0 = 1, rotr13(1) = 1 << 19.
  EXPECT_EQ(Hash::RawHash(Bytes({1}), keys), 1u << 19);
}

TEST(HashCode, AnyChangeOrCutChangesTheHeader) {
  const QByteArray body = "abcdefghijklmnop";
  const QByteArray header = Hash::HashCode(body, false, kKeys);
  for (int i = 0; i < body.size(); ++i) {
    QByteArray changed = body;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    EXPECT_NE(Hash::HashCode(changed, false, kKeys), header) << i;
  }
  EXPECT_NE(Hash::HashCode(body.chopped(1), false, kKeys), header);
  EXPECT_TRUE(Hash::CheckFrame(Hash::Frame(body, false, kKeys), false, kKeys));
  EXPECT_FALSE(Hash::CheckFrame(Hash::Frame(body, false, kKeys).chopped(1), false, kKeys));
  // Three bytes cannot hold even the six-byte header, so the check must refuse them.
  EXPECT_FALSE(Hash::CheckFrame("abc", false, kKeys));
}

TEST(HashCode, IdHashIsHashOfIdRepeated16Times) {
  const QByteArray id = Bytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB});
  // left(4) drops the length part, here 6 * 16 = 96, and leaves the bare hash.
  EXPECT_EQ(Hash::IDHash(id, kKeys), Hash::HashCode(id.repeated(16), false, kKeys).left(4));
}

TEST(HashCode, ParseHex32) {
  uint32_t v = 0;
  EXPECT_TRUE(Hash::ParseHex32("9E3779B9", &v));
  EXPECT_EQ(v, 0x9E3779B9u);
  // A strtoul-style conversion in base 16 would take the prefix and the leading space; this parser
  // must not.
  for (const char* bad : {"", "123456789", "0x12", "12G4", " 12"}) EXPECT_FALSE(Hash::ParseHex32(bad, &v)) << bad;
}

}  // namespace
