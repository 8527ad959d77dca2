/*
 * Packs a batch of file changes into one checksummed record and unpacks it again. Encode leaves
 * room in the header, writes the body, then fills in the length and the CRC, which covers the body
 * alone. Decode tests size, magic, length and CRC before it reads fields through Reader, and gives
 * back either the whole batch or nothing. Both sides must keep the same field order and widths.
 */
#include "data_journal.h"

#include <array>

#include "dp_record.h"

namespace DataJournal {
namespace {

constexpr char kMagic[4] = {'W', 'D', 'J', '1'};
constexpr char kWideMagic[4] = {'W', 'D', 'J', '2'};  // the count in 32 bits
constexpr qsizetype kMaxNarrowCount = 0xFFFF;
constexpr int kHeaderSize = 12;

// Eight tables: table[k][b] is the CRC of byte b followed by k zero bytes, so eight bytes
// go through at once; a batch's journal record is written for every batch.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

CrcTables MakeTables() {
  CrcTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  // Each table pushes one more zero byte through the one before. For example, tables[0][1] is
  // 0x77073096, so tables[1][1] is tables[0][0x96] ^ 0x00770730.
  for (int k = 1; k < 8; ++k)
    for (uint32_t i = 0; i < 256; ++i) tables[k][i] = tables[0][tables[k - 1][i] & 0xFF] ^ (tables[k - 1][i] >> 8);
  return tables;
}

void AppendU16(QByteArray& out, uint16_t v) {
  char b[2];
  WriteU16(b, v);
  out.append(b, 2);
}

void AppendU32(QByteArray& out, uint32_t v) {
  char b[4];
  WriteU32(b, v);
  out.append(b, 4);
}

// Reads fields off a byte string; every read checks the bounds.
class Reader {
 public:
  explicit Reader(QByteArrayView data) : data_(data) {}
  bool Take(qsizetype n, const char** out) {
    // Comparing with what is left avoids a sum that could overflow; a refused read leaves the
    // position and the output untouched.
    if (n < 0 || data_.size() - pos_ < n) return false;
    *out = data_.data() + pos_;
    pos_ += n;
    return true;
  }
  bool U8(uint8_t* v) {
    const char* p;
    if (!Take(1, &p)) return false;
    *v = static_cast<uint8_t>(*p);
    return true;
  }
  bool U16(uint16_t* v) {
    const char* p;
    if (!Take(2, &p)) return false;
    *v = ReadU16(p);
    return true;
  }
  bool U32(uint32_t* v) {
    const char* p;
    if (!Take(4, &p)) return false;
    *v = ReadU32(p);
    return true;
  }
  bool AtEnd() const { return pos_ == data_.size(); }

 private:
  QByteArrayView data_;
  qsizetype pos_ = 0;
};

}  // namespace

uint32_t Crc32(const char* data, qsizetype size) {
  // Built on the first call; the language makes this initialisation happen once even when threads
  // race to it.
  static const CrcTables t = MakeTables();
  const auto* p = reinterpret_cast<const uint8_t*>(data);
  uint32_t c = 0xFFFFFFFFu;
  for (; size >= 8; p += 8, size -= 8) {
    // Byte by byte, so the order of the bytes does not depend on the machine's.
    const uint32_t low = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    // p[0] has seven bytes after it in the block and so uses t[7], while p[7] has none and uses
    // t[0]. The running value is folded into the first four bytes alone, being 32 bits wide.
    c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][p[4]] ^
        t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  // Takes the last zero to seven bytes: a body of 20 bytes goes through as two blocks of eight and
  // four single steps.
  for (; size > 0; ++p, --size) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

QByteArray Encode(const FileChanges& changes) {
  // One buffer, sized once: a record goes out with every batch of packets.
  const bool wide = changes.size() > kMaxNarrowCount;
  // An upper bound, so appending does not reallocate: 4 covers the wider count, 15 is kind 1, path
  // length 2, offset 8 and byte count 4, and a UTF-16 unit needs at most three bytes in UTF-8.
  qsizetype room = kHeaderSize + 4;
  for (const FileChange& c : changes) room += 15 + c.path.size() * 3 + c.bytes.size();
  QByteArray record;
  record.reserve(room);
  record.append(wide ? kWideMagic : kMagic, 4);
  record.append(kHeaderSize - 4, '\0');  // length and check sum, once the body is there
  if (wide)
    AppendU32(record, static_cast<uint32_t>(changes.size()));
  else
    AppendU16(record, static_cast<uint16_t>(changes.size()));
  for (const FileChange& c : changes) {
    const QByteArray path = c.path.toUtf8();
    record.append(static_cast<char>(c.kind));
    AppendU16(record, static_cast<uint16_t>(path.size()));
    record += path;
    // The offset goes out as two halves, high first: 0x100000002 is written as 1, then 2.
    AppendU32(record, static_cast<uint32_t>(static_cast<quint64>(c.offset) >> 32));
    AppendU32(record, static_cast<uint32_t>(c.offset & 0xFFFFFFFF));
    AppendU32(record, static_cast<uint32_t>(c.bytes.size()));
    record += c.bytes;
  }
  const qsizetype bodySize = record.size() - kHeaderSize;
  WriteU32(record.data() + 4, static_cast<uint32_t>(bodySize));
  WriteU32(record.data() + 8, Crc32(record.constData() + kHeaderSize, bodySize));
  return record;
}

std::optional<FileChanges> Decode(const QByteArray& record) {
  // A journal emptied after its changes were applied ends here.
  if (record.size() < kHeaderSize) return std::nullopt;
  const QByteArrayView magic = QByteArrayView(record).first(4);
  const bool wide = magic == QByteArrayView(kWideMagic, 4);
  if (!wide && magic != QByteArrayView(kMagic, 4)) return std::nullopt;
  const uint32_t length = ReadU32(record.constData() + 4);
  // Bytes beyond the length are accepted, because a short record written over a longer one leaves
  // the old tail behind it. With a length of 100 in a 500-byte file, 112 bytes count.
  if (length > static_cast<quint64>(record.size() - kHeaderSize)) return std::nullopt;
  const char* body = record.constData() + kHeaderSize;
  if (Crc32(body, length) != ReadU32(record.constData() + 8)) return std::nullopt;

  Reader in(QByteArrayView(body, length));
  uint32_t count = 0;
  uint16_t narrow = 0;
  if (wide ? !in.U32(&count) : !in.U16(&narrow)) return std::nullopt;
  if (!wide) count = narrow;
  FileChanges changes;
  for (uint32_t i = 0; i < count; ++i) {
    FileChange c;
    uint8_t kind;
    uint16_t pathLength;
    uint32_t high, low, size;
    const char* path;
    const char* bytes;
    // The order of the chain matters: pathLength and size are used only after their own reads
    // succeeded, and kind is checked before it is cast to the enum.
    if (!in.U8(&kind) || kind > 2 || !in.U16(&pathLength) || !in.Take(pathLength, &path) || !in.U32(&high) ||
        !in.U32(&low) || !in.U32(&size) || !in.Take(size, &bytes))
      return std::nullopt;
    c.kind = static_cast<FileChange::Kind>(kind);
    c.path = QString::fromUtf8(path, pathLength);
    c.offset = static_cast<qint64>((static_cast<quint64>(high) << 32) | low);
    // Copied, since the pointer refers to the caller's record.
    c.bytes = QByteArray(bytes, size);
    changes.append(c);
  }
  // Bytes left over inside the body mean that count and contents disagree, so the record is
  // refused despite its matching CRC.
  if (!in.AtEnd()) return std::nullopt;
  return changes;
}

}  // namespace DataJournal
