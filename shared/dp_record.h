#pragma once
// DPRecord: one data point, the 14-byte record that travels in unit packets, lies in hour
// files and goes to the display in data frames. Big-endian:
//   0  4  Time          PackedTime (UTC); bit 31 is FreshMark, masked off by readers
//   4  4  Lat           signed, 1/600000 degree
//   8  4  Lon           signed, 1/600000 degree
//  12  2  SpeedHeading  bits 0-8 speed (0.3 kn), 10 ReceivedMark (active 0),
//                       11 NotReceivedMark (active 0), 12-15 heading (16 compass points)
//
// PackedTime (packed_time_codec.h): bits 30-26 year-2000, 25-22 month, 21-17 day, 16-12 hour,
// 11-6 minute, 5-0 second.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "packed_time_codec.h"

constexpr int kRecordSize = 4 + 4 + 4 + 2;
constexpr uint16_t kReceivedMarkBit = 1u << 10;
constexpr uint16_t kNotReceivedMarkBit = 1u << 11;

// The unsigned 16-bit number formed by bytes 2 and 3 of a record: low hour bits, minute, second.
inline uint16_t HourKey16(uint32_t time) { return static_cast<uint16_t>(time & 0xFFFF); }

struct DPRecord {
  uint32_t time = 0;
  int32_t lat = 0;
  int32_t lon = 0;
  uint16_t speedHeading = 0;

  static DPRecord Read(const char* bytes);  // 14 bytes
  static DPRecord Read(QByteArrayView bytes, qsizetype offset) { return Read(bytes.data() + offset); }
  void Write(char* bytes) const;
  QByteArray Bytes() const;

  PackedTime Time() const { return PackedTime::Unpack(time); }
  int Speed() const { return speedHeading & 0x1FF; }
  int Heading() const { return speedHeading >> 12; }
};

// Big-endian helpers for byte strings.
uint32_t ReadU32(const char* p);
uint16_t ReadU16(const char* p);
void WriteU32(char* p, uint32_t v);
void WriteU16(char* p, uint16_t v);
