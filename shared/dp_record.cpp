/*
 * Converts data points between their 14-byte big-endian form and host integers by shifting single
 * bytes, so host byte order and alignment play no part. Read and Write repeat the same offsets, so
 * a change of layout has to touch both.
 */
#include "dp_record.h"

uint32_t ReadU32(const char* p) {
  // Read as signed char, a byte of 0xFF would widen to -1 and overwrite the higher bytes.
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | uint32_t{u[3]};
}

uint16_t ReadU16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>((u[0] << 8) | u[1]);
}

void WriteU32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

void WriteU16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v >> 8);
  p[1] = static_cast<char>(v & 0xFF);
}

DPRecord DPRecord::Read(const char* bytes) {
  DPRecord r;
  r.time = ReadU32(bytes);
  r.lat = static_cast<int32_t>(ReadU32(bytes + 4));
  r.lon = static_cast<int32_t>(ReadU32(bytes + 8));
  r.speedHeading = ReadU16(bytes + 12);
  return r;
}

void DPRecord::Write(char* bytes) const {
  WriteU32(bytes, time);
  WriteU32(bytes + 4, static_cast<uint32_t>(lat));
  WriteU32(bytes + 8, static_cast<uint32_t>(lon));
  WriteU16(bytes + 12, speedHeading);
}

QByteArray DPRecord::Bytes() const {
  QByteArray out(kRecordSize, '\0');
  Write(out.data());
  return out;
}
