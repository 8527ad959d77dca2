#include "history_reply.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <functional>

#include "dp_record.h"
#include "hex_text.h"
#include "history_reader.h"

namespace {

// Unit IDs name folders: anything but 12 hex digits (a path, say) has no files.
bool IsUnitId(const QString& id) { return id.size() == 12 && IsHexText(id); }

// A demo unit's hour-of-day files are kept for the request up to this much.
constexpr qint64 kMaxDemoImageBytes = 16 << 20;

// Walks the hours from End's down to Start's, both included, level by level as the
// calendar fields go: days a month does not have are walked too (a demo unit has
// records on them). Stops as soon as a level falls below Start's with the levels above
// it equal to Start's.
void WalkHours(const QDate& s, int sh, const QDate& e, int eh, const std::function<void(int, int, int, int)>& visit) {
  for (int y = e.year(); y >= s.year(); --y) {
    for (int m = (y == e.year()) ? e.month() : 12; m >= 1; --m) {
      if (y == s.year() && m < s.month()) return;
      const bool endMonth = y == e.year() && m == e.month();
      for (int d = endMonth ? e.day() : 31; d >= 1; --d) {
        if (y == s.year() && m == s.month() && d < s.day()) return;
        const bool endDay = endMonth && d == e.day();
        const bool startDay = y == s.year() && m == s.month() && d == s.day();
        for (int h = endDay ? eh : 23; h >= 0; --h) {
          if (startDay && h < sh) return;
          visit(y - 2000, m, d, h);
        }
      }
    }
  }
}

void PutU32(QByteArray& out, uint32_t value) {
  char bytes[4];
  WriteU32(bytes, value);
  out.append(bytes, 4);
}

}  // namespace

HistoryReply::HistoryReply(const QString& dataFolder, const QString& unitId, const QDateTime& start,
                           const QDateTime& end, const Hash::HashKeys& keys)
    : unitId_(unitId), unitBytes_(unitId.toLatin1()), keys_(keys) {
  hash_ = Hash::RawHashFrom(keys_.seed, unitBytes_, keys_);
  if (!IsUnitId(unitId)) {
    planned_ = true;
    return;
  }
  const QDateTime s = start.toUTC(), e = end.toUTC();
  demo_ = HourFileIndex::IsDemoUnit(unitId);
  index_ = HourFileIndex::List(dataFolder + unitId + QLatin1Char('/'), demo_);
  startKey_ = HistoryReader::PackedKey(s);
  endKey_ = HistoryReader::PackedKey(e);
  const auto add = [this](int y, int m, int d, int h) {
    hours_.push_back(HourRef{uint8_t(y), uint8_t(m), uint8_t(d), uint8_t(h)});
  };
  if (index_.IsEmpty()) {
  } else if (demo_) {
    // The same hour-of-day file serves every walked day, so every hour of the range is walked.
    // Decades are some 280,000 hours: the walk asks only which hours of the day have a file.
    bool hasFile[24];
    for (int h = 0; h < 24; ++h) hasFile[h] = !index_.Find(1, 1, 1, h).isEmpty();
    WalkHours(s.date(), s.time().hour(), e.date(), e.time().hour(), [&](int y, int m, int d, int h) {
      if (hasFile[h]) add(y, m, d, h);
    });
  } else {
    // Only the hours that have a file: a range of decades costs what the folder holds.
    const auto key = [](const QDateTime& t) {
      return HourFileIndex::Key(t.date().year() - 2000, t.date().month(), t.date().day(), t.time().hour());
    };
    index_.ForEachNewestFirst(key(s), key(e), [&](int y, int m, int d, int h, const QString&) {
      add(y, m, d, h);
      return true;
    });
  }
  planned_ = hours_.empty();
}

qint64 HistoryReply::MaxRecords() const {
  const qint64 frameLimit = (qint64{0x7FFFFFFF} - unitBytes_.size()) / kRecordSize;
  return maxRecords_ > 0 ? std::min(maxRecords_, frameLimit) : frameLimit;
}

qint64 HistoryReply::FrameSize() const { return Hash::kLongHeaderSize + unitBytes_.size() + records_ * kRecordSize; }

QByteArray HistoryReply::Image(const HourRef& ref, QStringList* problems, QString* path) {
  *path = index_.Find(ref.year, ref.month, ref.day, ref.hour);
  if (demo_)
    if (const auto it = demoImages_.constFind(*path); it != demoImages_.constEnd()) return *it;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (problems && !reported_.contains(*path)) {
      reported_.insert(*path);
      problems->append(QStringLiteral("History: cannot read \"%1\": %2").arg(*path, file.errorString()));
    }
    return {};
  }
  QByteArray image = file.readAll();
  // A trailing part of a record is not data; the whole records before it still are.
  if (image.size() % kRecordSize != 0 && problems && !reported_.contains(*path)) {
    reported_.insert(*path);
    problems->append(QStringLiteral("Error: Incorrect file length for file \"%1\" (length = %2")
                         .arg(path->mid(path->lastIndexOf(QLatin1Char('/')) + 1))
                         .arg(image.size()));
  }
  if (demo_ && demoImageBytes_ + image.size() <= kMaxDemoImageBytes) {
    demoImageBytes_ += image.size();
    demoImages_.insert(*path, image);
  }
  return image;
}

bool HistoryReply::ReadHour(const HourRef& ref, const QByteArray& image, uint32_t end, uint32_t stopAt, uint32_t* stop,
                            uint32_t* count, uint32_t* hash, QByteArray* out) const {
  const uint32_t hourKey = HistoryReader::HourKey(ref.year, ref.month, ref.day, ref.hour);
  const char* bytes = image.constData();
  *count = 0;
  char rebuilt[kRecordSize];
  for (qsizetype n = qMin<qsizetype>(end, image.size() / kRecordSize) - 1; n >= qsizetype(stopAt); --n) {
    const char* record = bytes + n * kRecordSize;
    const uint32_t time = (ReadU32(record) & (kFreshMark | 0xFFFu)) | hourKey;
    const uint32_t key = time & ~kFreshMark;
    if (key < startKey_) {
      *stop = uint32_t(n + 1);
      return false;
    }
    if (key > endKey_) continue;
    WriteU32(rebuilt, time);
    std::memcpy(rebuilt + 4, record + 4, kRecordSize - 4);
    *hash = Hash::RawHashFrom(*hash, QByteArrayView(rebuilt, kRecordSize), keys_);
    if (out) out->append(rebuilt, kRecordSize);
    ++*count;
  }
  *stop = stopAt;
  return true;
}

void HistoryReply::Plan(qint64 budgetMs, QStringList* problems) {
  QElapsedTimer clock;
  clock.start();
  while (!planned_) {
    if (budgetMs > 0 && clock.elapsed() >= budgetMs) return;
    const HourRef ref = hours_[nextToPlan_++];
    QString path;
    const QByteArray image = Image(ref, problems, &path);
    uint32_t stop = 0, count = 0;
    const auto end = uint32_t(image.size() / kRecordSize);
    uint32_t hash = hash_;
    const bool goOn = ReadHour(ref, image, end, 0, &stop, &count, &hash, nullptr);
    if (records_ + count > MaxRecords()) {
      // The frame's length field has 31 bits for the display: the older hours are left out.
      if (problems)
        problems->append(
            QStringLiteral("History: the reply for %1 holds its newest %2 records only").arg(unitId_).arg(records_));
      planned_ = true;
      hours_ = {};
      return;
    }
    hash_ = hash;
    if (count > 0) {
      planned_hours_.push_back(PlannedHour{ref, end, stop, count, hash_});
      records_ += count;
    }
    if (!goOn || nextToPlan_ >= hours_.size()) {
      planned_ = true;
      hours_ = {};  // the plan holds what is needed now
    }
  }
}

QByteArray HistoryReply::Next(qsizetype maxBytes, QString* problem) {
  QByteArray out;
  if (!planned_) return out;
  if (!headerSent_) {
    headerSent_ = true;
    out.reserve(qMin<qsizetype>(maxBytes, FrameSize()) + 64 * kRecordSize);
    PutU32(out, hash_);
    PutU32(out, uint32_t(unitBytes_.size() + records_ * kRecordSize));
    out += unitBytes_;
    sendHash_ = Hash::RawHashFrom(keys_.seed, unitBytes_, keys_);
  }
  while (nextHour_ < planned_hours_.size() && out.size() < maxBytes) {
    const PlannedHour& planned = planned_hours_[nextHour_++];
    QString path;
    const QByteArray image = Image(planned.ref, nullptr, &path);
    uint32_t stop = 0, count = 0;
    const qsizetype before = out.size();
    ReadHour(planned.ref, image, planned.end, planned.stop, &stop, &count, &sendHash_, &out);
    if (count != planned.count || sendHash_ != planned.hashAfter) {
      out.truncate(before);
      *problem = QStringLiteral("History: \"%1\" changed while its records were being sent; the reply is broken off")
                     .arg(path);
      nextHour_ = planned_hours_.size();
      return out;
    }
  }
  return out;
}
