#include "data/beenhere/been_here_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <algorithm>
#include <cerrno>
#include <string>

#include "dp_record.h"
#include "library.h"
#include "message_sink.h"

namespace {

constexpr uint32_t kTimeMask = 0x7FFFFFFFu;
constexpr double kUnitsPerDegree = 600000.0;
// Far more than an hour of records at one a second; a larger file is no hour file.
constexpr qsizetype kMaxHourFileBytes = qsizetype{64} << 20;

uint32_t RecordTime(const char* record) { return ReadU32(record) & kTimeMask; }

bool IsCalendarTime(uint32_t packed) {
  static constexpr int kDays[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const PackedTime t = PackedTime::Unpack(packed);
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month] || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    return false;
  return t.month != 2 || t.day < 29 || QDate::isLeapYear(2000 + t.year);
}

uint64_t MergeKey(uint32_t time, int unitIndex) { return time == 0 ? 0 : uint64_t(time) << 32 | uint32_t(~unitIndex); }
int UnitOfKey(uint64_t key) { return int(~uint32_t(key)); }
uint32_t TimeOfKey(uint64_t key) { return uint32_t(key >> 32); }

QString NameText(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

// The packed UTC hour an hour file's name gives ("YYMMDDhh-..."), or nothing for another name.
std::optional<uint32_t> HourOfName(const std::string& name) {
  if (name.size() < 9 || name[8] != '-') return std::nullopt;
  int field[4];
  for (int k = 0; k < 4; ++k) {
    const char a = name[2 * k], b = name[2 * k + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    field[k] = (a - '0') * 10 + (b - '0');
  }
  PackedTime t;
  t.year = field[0];
  t.month = field[1];
  t.day = field[2];
  t.hour = field[3];
  if (t.year > 31 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23) return std::nullopt;
  return t.Pack();
}

bool IsUnitId(const QString& id) {
  if (id.size() != 12) return false;
  return std::all_of(id.begin(), id.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
  });
}

// Regular files that are not hidden, in byte order of their names (oldest hour first).
std::vector<std::string> NameList(const QString& folder) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return found;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // hidden, or the server's unfinished ".tmp-" files
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st {};
      regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) found.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

const ZoneNode* FindZone(const ZoneNode* node, const QString& id) {
  if (!node) return nullptr;
  std::vector<const ZoneNode*> pending{node};
  while (!pending.empty()) {
    const ZoneNode* n = pending.back();
    pending.pop_back();
    if (!n->isRoot && n->zoneId == id) return n;
    for (const auto& child : n->children) pending.push_back(child.get());
  }
  return nullptr;
}

QString Title() { return QCoreApplication::applicationName(); }

}  // namespace

struct BeenHereSearch::Unit {
  Unit() = default;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  ~Unit() {
    if (folderFd >= 0) ::close(folderFd);
  }
  int j = 0;
  QString id;
  int folderFd = -1;  // the unit's folder, so files open by name alone; -1: by whole path
  std::vector<std::string> names;
  int filesLeft = 0;
  int filesIn = 0;   // files opened
  int filesOut = 0;  // files taken into the buffer
  QByteArray buffer;
  qsizetype ix = -1;                  // byte offset of the current record; -1 when the buffer is used up
  const std::string* name = nullptr;  // the buffer's file, in names
  uint32_t curTime = 0;
  uint32_t visitEnd = 0;
  uint32_t visitStart = 0;
};

BeenHereSearch::BeenHereSearch(BeenHereQuery query, PackedTimeText timeText)
    : query_(std::move(query)), timeText_(std::move(timeText)) {}

BeenHereSearch::~BeenHereSearch() = default;

void BeenHereSearch::Cancel() { cancelled_ = true; }

QString BeenHereSearch::TakeNewText() { return std::exchange(newText_, QString()); }

void BeenHereSearch::RunToEnd() {
  while (RunSlice()) {
  }
}

bool BeenHereSearch::RunSlice() {
  if (ended_) return false;
  if (!started_) {
    Start();
    if (ended_) return false;
  }
  for (;;) {
    if (cancelled_) break;
    if (primeNext_ >= 0) {
      const int k = std::exchange(primeNext_, -1);
      if (!Prime(units_[k])) break;
      newest_.Set(k, MergeKey(units_[k].curTime, k));
    }
    if (TimeOfKey(newest_.Top()) <= query_.timeStart) break;
    if (!ProcessTop()) break;
    if (dpCount_ % kSliceRecords == 0) return true;
  }
  End();
  return false;
}

void BeenHereSearch::Start() {
  started_ = true;
  if (!query_.byArea) {
    alert_ = std::make_unique<AlertCheck>(AlertCheck::Variant::Display, query_.zoneFile);
    alert_->IsAlert(0, 0);  // loads the zone tree once, now
    if (const ZoneNode* zone = FindZone(alert_->ZoneTree(), query_.targetZoneId)) zoneBox_ = zone->box;
  }
  units_ = std::vector<Unit>(query_.units.size());
  newest_ = NewestFirstTree(int(units_.size()));
  for (size_t k = 0; k < units_.size(); ++k) {
    Unit& u = units_[k];
    u.j = query_.units[k].j;
    u.id = query_.units[k].id;
    if (!IsUnitId(u.id)) continue;
    const QString folder = query_.dataFolder + u.id;
    u.names = NameList(folder);
    u.filesLeft = int(u.names.size());
    if (u.filesLeft > 0) u.folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  for (int k = 0; k < int(units_.size()); ++k) {
    if (!Prime(units_[k]) || cancelled_) {
      End();
      return;
    }
    newest_.Set(k, MergeKey(units_[k].curTime, k));
  }
}

void BeenHereSearch::End() {
  ended_ = true;
  units_.clear();
  newest_ = NewestFirstTree();
  alert_.reset();
}

bool BeenHereSearch::Prime(Unit& u) {
  if (u.ix >= 0) {
    u.curTime = RecordTime(u.buffer.constData() + u.ix);
    return true;
  }
  bool got = false;
  if (!ReadNextFile(u, &got)) return false;
  u.curTime = got ? RecordTime(u.buffer.constData() + u.ix) : 0;
  return true;
}

bool BeenHereSearch::ReadNextFile(Unit& u, bool* gotRecord) {
  *gotRecord = false;
  while (u.filesLeft >= 1) {
    --u.filesLeft;
    const std::string& name = u.names[size_t(u.filesLeft)];
    if (const auto hour = HourOfName(name); hour && *hour > query_.timeEnd) continue;
    u.name = &name;
    bool passOver = false;
    if (!ReadWhole(u, &passOver)) return false;
    if (passOver || u.buffer.isEmpty()) continue;
    u.ix = u.buffer.size() - kRecordSize;
    *gotRecord = true;
    return true;
  }
  u.buffer.clear();
  return true;
}

// Reads exactly the size found at open. A length that is no whole number of records may be an
// append in progress, so such a file is read once more before it is reported and passed over.
bool BeenHereSearch::ReadWhole(Unit& u, bool* passOver) {
  auto path = [&] { return query_.dataFolder + u.id + QLatin1Char('/') + NameText(*u.name); };
  for (int attempt = 1;; ++attempt) {
    const int fd = u.folderFd >= 0 ? ::openat(u.folderFd, u.name->c_str(), O_RDONLY | O_CLOEXEC)
                                   : ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      Report(
          QStringLiteral("Error 853451: CreateFile failed\r\nNumber %1\r\nFileCount_In(J) = %2").arg(e).arg(u.filesIn));
      return false;
    }
    struct stat st {};
    const qsizetype size = ::fstat(fd, &st) == 0 ? qsizetype(st.st_size) : 0;
    if (size > kMaxHourFileBytes) {  // no hour holds that much: a stray file is not read into memory
      ::close(fd);
      *passOver = true;
      return Report(QStringLiteral("Error 65387: Corrupted file -- ") + path());
    }
    u.buffer.resize(size);
    qsizetype got = 0;
    int readError = 0;
    while (got < size) {
      const ssize_t n = ::read(fd, u.buffer.data() + got, size_t(size - got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) readError = errno;
      if (n <= 0) break;
      got += n;
    }
    ::close(fd);
    if (readError != 0) {
      const MsgAnswer answer =
          ShowMessage(QStringLiteral("Error 853452: ReadFile failed -- Error Number %1\r\nJ = %2, KI = "
                                     "%3\r\nFileCount_In(J) = %4\r\nDataFileName(J,KI) = %5")
                          .arg(readError)
                          .arg(u.j)
                          .arg(u.filesIn % 5)
                          .arg(u.filesIn)
                          .arg(u.id + QLatin1Char('/') + NameText(*u.name)),
                      Title(), MsgButtons::OkCancel);
      if (answer == MsgAnswer::Cancel || cancelled_) return false;
      *passOver = true;
      return true;
    }
    ++u.filesIn;
    ++u.filesOut;
    if (got != size) {
      if (!Report(
              QStringLiteral("Error 195634: String size does not match file size\r\nFile size = %1\r\nReturned string "
                             "size = %2")
                  .arg(size)
                  .arg(got)))
        return false;
      u.buffer.resize(got);
    }
    if (got % kRecordSize == 0) return true;
    if (attempt == 1) continue;
    *passOver = true;
    return Report(QStringLiteral("Error 65387: Corrupted file -- ") + path());
  }
}

bool BeenHereSearch::Report(const QString& text) {
  ShowMessage(text, Title());
  return !cancelled_;
}

QString BeenHereSearch::TimeTextOrHex(uint32_t packed) {
  QString text;
  QDateTime local;
  if (IsCalendarTime(packed) && timeText_(packed, &text, &local)) return text;
  return Library::HexPad(int32_t(packed), 8);
}

QString BeenHereSearch::RecordPlace::Text() const {
  return QStringLiteral("J = %1, KO = %2, DataFileName = %3/%4, Ix(J) = %5")
      .arg(j)
      .arg(slot)
      .arg(*id, NameText(*name))
      .arg(ix);
}

bool BeenHereSearch::ProcessTop() {
  const int k = UnitOfKey(newest_.Top());
  Unit& u = units_[k];
  const uint32_t cur = u.curTime;
  ++dpCount_;
  if (prevTime_ < cur) {
    Report(QStringLiteral(
               "Error 776143: DP_Count = %1\r\nprevious time (%2) less than current time (%3)\r\n%4\r\n%5\r\n\r\n"
               "File Size = %6,       difference = %7")
               .arg(dpCount_)
               .arg(Library::HexPad(int32_t(prevTime_), 8), Library::HexPad(int32_t(cur), 8), prev_.Text(),
                    RecordPlace{u.j, (u.filesOut - 1) % 5, &u.id, u.name, u.ix + 1}.Text())
               .arg(u.buffer.size())
               .arg(u.buffer.size() - (u.ix + 1)));
    return false;
  }
  if (dpCount_ % kSliceRecords == 0 && onProgress)
    onProgress(QString::number(dpCount_ / kSliceRecords).rightJustified(3, QLatin1Char(' ')) +
               QStringLiteral("  Searching...   ") + TimeTextOrHex(cur));
  prevTime_ = cur;
  prev_ = {u.j, (u.filesOut - 1) % 5, &u.id, u.name, u.ix + 1};
  const char* record = u.buffer.constData() + u.ix;
  u.ix -= kRecordSize;
  if (u.ix < 0) u.ix = -1;
  primeNext_ = k;

  if (cur > query_.timeEnd || !IsCalendarTime(cur)) return true;
  if (Inside(record)) {
    if (u.visitEnd == 0) u.visitEnd = cur;
    u.visitStart = cur;
    return true;
  }
  if (u.visitEnd == 0) return true;
  BeenHereVisit visit;
  QString startText, endText;
  timeText_(u.visitStart, &startText, &visit.start);
  timeText_(u.visitEnd, &endText, &visit.end);
  visits_.push_back(visit);
  newText_ += QString::number(visits_.size()).rightJustified(4, QLatin1Char('0')) + QStringLiteral(" Unit-") +
              QString::number(u.j) + QStringLiteral(":      ") + startText;
  if (u.visitStart != u.visitEnd) newText_ += QStringLiteral(" -- ") + endText;
  newText_ += QStringLiteral("\r\n");
  u.visitEnd = u.visitStart = 0;
  return !query_.mostRecentOnly;
}

bool BeenHereSearch::Inside(const char* record) {
  const int32_t latUnits = int32_t(ReadU32(record + 4));
  const int32_t lonUnits = int32_t(ReadU32(record + 8));
  const double lat = latUnits / kUnitsPerDegree;
  const double lon = lonUnits / kUnitsPerDegree;
  if (query_.byArea) return query_.latMin < lat && lat < query_.latMax && query_.lonMin < lon && lon < query_.lonMax;
  // A point outside the target's box is outside the target, so its check could not name it.
  if (!zoneBox_ || !zoneBox_->HoldsUnits(latUnits, lonUnits)) return false;
  alert_->IsAlert(lat, lon);
  return alert_->DeepestID == query_.targetZoneId;
}
