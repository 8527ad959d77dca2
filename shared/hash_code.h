#pragma once
// The framing hash that every binary message of the system carries.
//
// HashHeader, placed in front of the body it covers:
//   short form (6 bytes): hash (4 bytes, MSB first) + body length mod 65536 (2 bytes, MSB first)
//   long form  (8 bytes): hash (4 bytes, MSB first) + body length (4 bytes, MSB first)
// hash: h = seed; for each byte b: h = rotr13(h ^ b ^ mask).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace Hash {

// Seed and mask are shared by the server, the display, the units and the relay; they are
// read from the settings ("Hash Seed", "Hash Mask"), these are the defaults.
struct HashKeys {
  uint32_t seed = 0x6D2B79F5u;
  uint32_t mask = 0x9E3779B9u;
};

constexpr int kShortHeaderSize = 6;
constexpr int kLongHeaderSize = 8;

uint32_t RawHash(QByteArrayView body, const HashKeys& keys);
// The hash carried on over more bytes: RawHash(a + b) == RawHashFrom(RawHash(a), b). Lets a
// long message be hashed in pieces without holding it whole.
uint32_t RawHashFrom(uint32_t state, QByteArrayView more, const HashKeys& keys);

// The HashHeader of body: 6 bytes, or 8 with longForm.
QByteArray HashCode(QByteArrayView body, bool longForm, const HashKeys& keys);

// The 4-byte ID hash of a 6-byte unit ID: hash part of HashCode over the ID repeated 16 times.
QByteArray IDHash(QByteArrayView unitId6, const HashKeys& keys);

// Frames body: header + body.
QByteArray Frame(QByteArrayView body, bool longForm, const HashKeys& keys);

// True when message is a header of the given form followed by exactly the body it covers.
bool CheckFrame(QByteArrayView message, bool longForm, const HashKeys& keys);

// Parses 8 hex digits ("6D2B79F5"); nullopt-like: returns false on anything else.
bool ParseHex32(const QString& text, uint32_t* out);

}  // namespace Hash
