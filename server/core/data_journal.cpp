#include "data_journal.h"

#include <array>

#include "dp_record.h"

namespace DataJournal {
namespace {

constexpr char kMagic[4] = {'W', 'D', 'J', '1'};
constexpr int kHeaderSize = 12;

std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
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
  static const std::array<uint32_t, 256> table = MakeTable();
  uint32_t c = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < size; ++i) c = table[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

QByteArray Encode(const FileChanges& changes) {
  QByteArray body;
  AppendU16(body, static_cast<uint16_t>(changes.size()));
  for (const FileChange& c : changes) {
    const QByteArray path = c.path.toUtf8();
    body.append(static_cast<char>(c.kind));
    AppendU16(body, static_cast<uint16_t>(path.size()));
    body += path;
    AppendU32(body, static_cast<uint32_t>(static_cast<quint64>(c.offset) >> 32));
    AppendU32(body, static_cast<uint32_t>(c.offset & 0xFFFFFFFF));
    AppendU32(body, static_cast<uint32_t>(c.bytes.size()));
    body += c.bytes;
  }
  QByteArray record(kMagic, 4);
  AppendU32(record, static_cast<uint32_t>(body.size()));
  AppendU32(record, Crc32(body.constData(), body.size()));
  return record + body;
}

std::optional<FileChanges> Decode(const QByteArray& record) {
  if (record.size() < kHeaderSize || QByteArrayView(record).first(4) != QByteArrayView(kMagic, 4)) return std::nullopt;
  const uint32_t length = ReadU32(record.constData() + 4);
  if (length > static_cast<quint64>(record.size() - kHeaderSize)) return std::nullopt;
  const char* body = record.constData() + kHeaderSize;
  if (Crc32(body, length) != ReadU32(record.constData() + 8)) return std::nullopt;

  Reader in(QByteArrayView(body, length));
  uint16_t count;
  if (!in.U16(&count)) return std::nullopt;
  FileChanges changes;
  for (int i = 0; i < count; ++i) {
    FileChange c;
    uint8_t kind;
    uint16_t pathLength;
    uint32_t high, low, size;
    const char* path;
    const char* bytes;
    if (!in.U8(&kind) || kind > 2 || !in.U16(&pathLength) || !in.Take(pathLength, &path) || !in.U32(&high) ||
        !in.U32(&low) || !in.U32(&size) || !in.Take(size, &bytes))
      return std::nullopt;
    c.kind = static_cast<FileChange::Kind>(kind);
    c.path = QString::fromUtf8(path, pathLength);
    c.offset = static_cast<qint64>((static_cast<quint64>(high) << 32) | low);
    c.bytes = QByteArray(bytes, size);
    changes.append(c);
  }
  if (!in.AtEnd()) return std::nullopt;
  return changes;
}

}  // namespace DataJournal
