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

#include "data/unit_id.h"
#include "dp_record.h"
#include "hour_file_name.h"
#include "library.h"
#include "message_sink.h"

namespace {

constexpr uint32_t kTimeMask = ~kFreshMark;
constexpr double kUnitsPerDegree = 600000.0;
// Far more than an hour of records at one a second; a larger file is no hour file.
constexpr qsizetype kMaxHourFileBytes = qsizetype{64} << 20;

uint32_t RecordTime(const char* record) { return ReadU32(record) & kTimeMask; }

bool IsCalendarTime(uint32_t packed) { return PackedTime::Unpack(packed).IsCalendarTime(); }

int UnitOfKey(uint64_t key) { return int(~uint32_t(key)); }

QString NameText(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

// The packed UTC hour an hour file's name gives ("YYMMDDhh-..."), or nothing for another name.
std::optional<uint32_t> HourOfName(const std::string& name) {
  const std::optional<HourFileName> parsed = HourFileName::Parse(std::string_view(name));
  // A packed time holds the years to 2031: a later one names no hour the search can compare.
  if (!parsed || !parsed->InCalendarRange() || parsed->year > 31) return std::nullopt;
  PackedTime t;
  t.year = parsed->year;
  t.month = parsed->month;
  t.day = parsed->day;
  t.hour = parsed->hour;
  return t.Pack();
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

QString Title() { return QCoreApplication::applicationName(); }

// The time a note of a unit's first file comes at: before every record of every unit.
constexpr uint32_t kBeforeAnyRecord = 0x80000000u;

// IsCalendarTime with the last hour's answer kept: a unit's records share their hour by the
// hundreds.
class CalendarHours {
 public:
  bool Holds(uint32_t packed) {
    PackedTime t = PackedTime::Unpack(packed);
    const int minute = t.minute, second = t.second;
    t.minute = t.second = 0;
    const uint32_t hour = t.Pack();
    if (hour != hour_) {
      hour_ = hour;
      valid_ = t.IsCalendarTime();
    }
    return valid_ && minute <= 59 && second <= 59;
  }

 private:
  uint32_t hour_ = ~0u;
  bool valid_ = false;
};

uint64_t NoteKey(uint32_t after, int unitIndex) { return uint64_t(after) << 32 | uint32_t(~unitIndex); }

}  // namespace

// What a unit's walk leaves for the merge, in the unit's own order.
struct BeenHereSearch::Note {
  enum class Kind {
    Message,     // shown; the search goes on
    ReadFailed,  // shown with OK and Cancel; OK passes the file over
    OpenFailed,  // shown; the search ends
    OutOfOrder,  // text: the order message after its DP_Count line; the search ends
    Visit,
  };
  Kind kind = Kind::Message;
  uint32_t after = kBeforeAnyRecord;  // the time of the unit's record walked last
  int64_t walked = 0;                 // the unit's records walked so far
  QString text;
  uint32_t visitStart = 0, visitEnd = 0;
};

struct BeenHereSearch::Unit {
  Unit() = default;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  ~Unit() {
    if (folderFd >= 0) ::close(folderFd);
  }
  int index = 0;
  int j = 0;
  QString id;
  int folderFd = -1;  // the unit's folder, so files open by name alone; -1: by whole path
  std::vector<std::string> names;
  std::vector<Note> notes;
  std::atomic<int64_t> walked{0};    // records walked so far, for progress
  std::atomic<uint32_t> reached{0};  // the time of the record walked last; 0 before the first
  bool walking = false;              // under doneMutex_: taken by a worker and not done yet
  size_t nextNote = 0;               // the merge's place in notes
};

// Reads one unit's files newest first and hands out their records newest first. Its messages go
// to the notes given, with the time of the record walked last; without notes it reads silently.
class BeenHereSearch::Walk {
 public:
  Walk(const BeenHereQuery& query, const Unit& unit, std::vector<Note>* notes)
      : query_(query), u_(unit), notes_(notes), filesLeft_(int(unit.names.size())) {}

  // Makes the next record current (time 0 when none is left); false after an open failure.
  bool Prime() {
    if (ix_ >= 0) {
      curTime = RecordTime(Record());
      return true;
    }
    bool got = false;
    if (!ReadNextFile(&got)) return false;
    curTime = got ? RecordTime(Record()) : 0;
    return true;
  }
  const char* Record() const { return buffer_.constData() + ix_; }
  void Advance() {
    ix_ -= kRecordSize;
    if (ix_ < 0) ix_ = -1;
  }
  // Where a record lies, for the order message.
  struct Place {
    const std::string* name = nullptr;
    int filesOut = 0;
    qsizetype ix = 0;
  };
  Place Here() const { return {name_, filesOut_, ix_}; }
  QString PlaceText(const Place& place) const {
    return QStringLiteral("J = %1, KO = %2, DataFileName = %3/%4, Ix(J) = %5")
        .arg(u_.j)
        .arg((place.filesOut - 1) % 5)
        .arg(u_.id, NameText(*place.name))
        .arg(place.ix + 1);
  }
  qsizetype BufferSize() const { return buffer_.size(); }
  qsizetype Ix() const { return ix_; }

  uint32_t curTime = 0;
  uint32_t after = kBeforeAnyRecord;
  int64_t walked = 0;

  void AddNote(Note note) {
    if (!notes_) return;
    note.after = after;
    note.walked = walked;
    notes_->push_back(std::move(note));
  }

 private:
  void AddMessage(Note::Kind kind, QString text) { AddNote({kind, 0, 0, std::move(text), 0, 0}); }
  bool ReadNextFile(bool* gotRecord);
  void ReadWhole(bool* failed, bool* passOver);
  QString Path() const { return query_.dataFolder + u_.id + QLatin1Char('/') + NameText(*name_); }

  const BeenHereQuery& query_;
  const Unit& u_;
  std::vector<Note>* notes_;
  int filesLeft_;
  int filesIn_ = 0;   // files opened
  int filesOut_ = 0;  // files taken into the buffer
  QByteArray buffer_;
  qsizetype ix_ = -1;                  // byte offset of the current record; -1 when the buffer is used up
  const std::string* name_ = nullptr;  // the buffer's file, in names
};

bool BeenHereSearch::Walk::ReadNextFile(bool* gotRecord) {
  *gotRecord = false;
  while (filesLeft_ >= 1) {
    --filesLeft_;
    const std::string& name = u_.names[size_t(filesLeft_)];
    if (const auto hour = HourOfName(name); hour && *hour > query_.timeEnd) continue;
    name_ = &name;
    bool failed = false, passOver = false;
    ReadWhole(&failed, &passOver);
    if (failed) return false;
    if (passOver || buffer_.isEmpty()) continue;
    ix_ = buffer_.size() - kRecordSize;
    *gotRecord = true;
    return true;
  }
  buffer_.clear();
  return true;
}

// Reads exactly the size found at open. A length that is no whole number of records may be an
// append in progress, so such a file is read once more before it is reported and passed over.
void BeenHereSearch::Walk::ReadWhole(bool* failed, bool* passOver) {
  for (int attempt = 1;; ++attempt) {
    const int fd = u_.folderFd >= 0 ? ::openat(u_.folderFd, name_->c_str(), O_RDONLY | O_CLOEXEC)
                                    : ::open(QFile::encodeName(Path()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      AddMessage(
          Note::Kind::OpenFailed,
          QStringLiteral("Error 853451: CreateFile failed\r\nNumber %1\r\nFileCount_In(J) = %2").arg(e).arg(filesIn_));
      *failed = true;
      return;
    }
    struct stat st {};
    const qsizetype size = ::fstat(fd, &st) == 0 ? qsizetype(st.st_size) : 0;
    if (size > kMaxHourFileBytes) {  // no hour holds that much: a stray file is not read into memory
      ::close(fd);
      *passOver = true;
      AddMessage(Note::Kind::Message, QStringLiteral("Error 65387: Corrupted file -- ") + Path());
      return;
    }
    buffer_.resize(size);
    qsizetype got = 0;
    int readError = 0;
    while (got < size) {
      const ssize_t n = ::read(fd, buffer_.data() + got, size_t(size - got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) readError = errno;
      if (n <= 0) break;
      got += n;
    }
    ::close(fd);
    if (readError != 0) {
      AddMessage(Note::Kind::ReadFailed,
                 QStringLiteral("Error 853452: ReadFile failed -- Error Number %1\r\nJ = %2, KI = "
                                "%3\r\nFileCount_In(J) = %4\r\nDataFileName(J,KI) = %5")
                     .arg(readError)
                     .arg(u_.j)
                     .arg(filesIn_ % 5)
                     .arg(filesIn_)
                     .arg(u_.id + QLatin1Char('/') + NameText(*name_)));
      *passOver = true;
      return;
    }
    ++filesIn_;
    ++filesOut_;
    if (got != size) {
      AddMessage(Note::Kind::Message,
                 QStringLiteral("Error 195634: String size does not match file size\r\nFile size = %1\r\nReturned "
                                "string size = %2")
                     .arg(size)
                     .arg(got));
      buffer_.resize(got);
    }
    if (got % kRecordSize == 0) return;
    if (attempt == 1) continue;
    *passOver = true;
    AddMessage(Note::Kind::Message, QStringLiteral("Error 65387: Corrupted file -- ") + Path());
    return;
  }
}

BeenHereSearch::BeenHereSearch(BeenHereQuery query, PackedTimeText timeText, int threads)
    : query_(std::move(query)), timeText_(std::move(timeText)) {
  threads_ = std::clamp(threads > 0 ? threads : DefaultWorkers(), 1, std::max(1, int(query_.units.size())));
}

int BeenHereSearch::DefaultWorkers() { return 3 * int(std::max(1u, std::thread::hardware_concurrency())); }

BeenHereSearch::~BeenHereSearch() {
  stop_ = true;
  StopWorkers();
}

void BeenHereSearch::Cancel() {
  cancelled_ = true;
  stop_ = true;
}

QString BeenHereSearch::TakeNewText() { return std::exchange(newText_, QString()); }

void BeenHereSearch::RunToEnd() {
  while (RunSlice()) {
  }
}

bool BeenHereSearch::RunSlice() {
  if (ended_) return false;
  if (cancelled_) {
    End();
    return false;
  }
  switch (phase_) {
    case Phase::Listing:
      if (workers_.empty()) StartListing();
      if (WaitForWorkers()) phase_ = Phase::Walking;
      return true;
    case Phase::Walking:
      if (workers_.empty()) StartWalks();
      if (!WaitForWorkers()) {
        ShowProgress();
        return true;
      }
      StartMerge();
      [[fallthrough]];
    case Phase::Merging:
      if (MergeNotes()) return true;
      End();
      return false;
  }
  return false;
}

// Loads the zones once, here, where a load error can be shown, into the one compact copy that
// every worker checks against; then takes every unit's name list on the workers, before any file
// is read.
void BeenHereSearch::StartListing() {
  if (!query_.byArea) {
    AlertCheck loaded(AlertCheck::Variant::Display, query_.zoneFile);
    loaded.IsAlert(0, 0);  // loads the zone tree now, on this thread
    zones_ = std::make_unique<const ZoneShapes>(loaded);
    targetPlace_ = ZoneShapes::PlaceOf(loaded, query_.targetZoneId);
    if (targetPlace_ >= 0) zoneBox_ = zones_->Box(targetPlace_);
  }  // the loaded tree goes here: the workers need none of its texts
  for (size_t k = 0; k < query_.units.size(); ++k) {
    auto u = std::make_unique<Unit>();
    u->index = int(k);
    u->j = query_.units[k].j;
    u->id = query_.units[k].id;
    units_.push_back(std::move(u));
  }
  StartWorkers([this](Unit& u) {
    if (!IsUnitId(u.id)) return;
    const QString folder = query_.dataFolder + u.id;
    u.names = NameList(folder);
    if (!u.names.empty())
      u.folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  });
}

void BeenHereSearch::StartWalks() {
  StartWorkers([this](Unit& u) {
    const BeenHereQuery& q = query_;
    Walk walk(q, u, &u.notes);
    auto inside = [&](const char* record) {
      const int32_t latUnits = int32_t(ReadU32(record + 4));
      const int32_t lonUnits = int32_t(ReadU32(record + 8));
      const double lat = latUnits / kUnitsPerDegree;
      const double lon = lonUnits / kUnitsPerDegree;
      if (q.byArea) return q.latMin < lat && lat < q.latMax && q.lonMin < lon && lon < q.lonMax;
      // A point outside the target's box is outside the target, so its check could not name it.
      if (!zoneBox_ || !zoneBox_->HoldsUnits(latUnits, lonUnits)) return false;
      return zones_->Check(lat, lon).deepest == targetPlace_;
    };
    CalendarHours calendar;
    uint32_t prevTime = kTimeMask, visitStart = 0, visitEnd = 0;
    Walk::Place prevPlace;
    for (bool more = walk.Prime(); more && !stop_.load(std::memory_order_relaxed); more = walk.Prime()) {
      const uint32_t cur = walk.curTime;
      if (cur == 0 || cur <= q.timeStart) break;
      ++walk.walked;
      if ((walk.walked & 0xFFF) == 0) {
        u.walked.store(walk.walked, std::memory_order_relaxed);
        u.reached.store(cur, std::memory_order_relaxed);
      }
      if (prevTime < cur) {
        // Every other unit's current record is at most prevTime, so this one comes next in the
        // merged stream: the message follows the unit's record before it.
        walk.AddNote({Note::Kind::OutOfOrder, 0, 0,
                      QStringLiteral("previous time (%1) less than current time (%2)\r\n%3\r\n%4\r\n\r\nFile Size = "
                                     "%5,       difference = %6")
                          .arg(Library::HexPad(int32_t(prevTime), 8), Library::HexPad(int32_t(cur), 8),
                               walk.PlaceText(prevPlace), walk.PlaceText(walk.Here()))
                          .arg(walk.BufferSize())
                          .arg(walk.BufferSize() - (walk.Ix() + 1)),
                      0, 0});
        break;
      }
      prevTime = cur;
      prevPlace = walk.Here();
      const char* record = walk.Record();
      walk.Advance();
      walk.after = cur;
      if (cur > q.timeEnd || !calendar.Holds(cur)) continue;
      if (inside(record)) {
        if (visitEnd == 0) visitEnd = cur;
        visitStart = cur;
        continue;
      }
      if (visitEnd == 0) continue;
      walk.AddNote({Note::Kind::Visit, 0, 0, {}, visitStart, visitEnd});
      visitEnd = visitStart = 0;
      if (q.mostRecentOnly) break;  // the unit's later visits could never be listed
    }
    u.walked.store(walk.walked, std::memory_order_relaxed);
  });
}

// Runs job on every unit, units taken in turn by the worker threads.
void BeenHereSearch::StartWorkers(const std::function<void(Unit&)>& job) {
  nextUnit_ = 0;
  {
    std::lock_guard lock(doneMutex_);
    unitsDone_ = 0;
  }
  for (int w = 0; w < threads_; ++w) {
    workers_.emplace_back([this, job] {
      for (;;) {
        const int k = nextUnit_++;
        if (k >= int(units_.size()) || stop_) return;
        Unit& u = *units_[size_t(k)];
        {
          std::lock_guard lock(doneMutex_);
          u.walking = true;
        }
        job(u);
        {
          std::lock_guard lock(doneMutex_);
          u.walking = false;
          ++unitsDone_;
        }
        doneChanged_.notify_all();
      }
    });
  }
}

// Waits for the workers; they end early only when stop_ is set.
void BeenHereSearch::StopWorkers() {
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

// Waits a little for the walks; true once every unit is done (its notes are then the merge's).
bool BeenHereSearch::WaitForWorkers() {
  std::unique_lock lock(doneMutex_);
  if (!doneChanged_.wait_for(lock, std::chrono::milliseconds(20), [this] { return unitsDone_ == int(units_.size()); }))
    return false;
  lock.unlock();
  StopWorkers();
  return true;
}

// The count of records walked, and the time the walks have all passed: the merged stream has
// reached at least that far.
void BeenHereSearch::ShowProgress() {
  int64_t walked = 0;
  uint32_t reached = 0;
  {
    std::lock_guard lock(doneMutex_);
    for (const auto& u : units_) {
      walked += u->walked.load(std::memory_order_relaxed);
      const uint32_t t = u->reached.load(std::memory_order_relaxed);
      if (u->walking && t != 0 && (reached == 0 || t < reached)) reached = t;
    }
  }
  if (walked / kSliceRecords <= progressShown_ / kSliceRecords || reached == 0) return;
  progressShown_ = walked;
  if (onProgress)
    onProgress(QString::number(walked / kSliceRecords).rightJustified(3, QLatin1Char(' ')) +
               QStringLiteral("  Searching...   ") + TimeTextOrHex(reached));
}

void BeenHereSearch::StartMerge() {
  phase_ = Phase::Merging;
  nextNote_ = NewestFirstTree(int(units_.size()));
  for (const auto& u : units_) {
    dpCount_ += u->walked.load(std::memory_order_relaxed);
    if (!u->notes.empty()) nextNote_.Set(u->index, NoteKey(u->notes.front().after, u->index));
  }
}

// Takes the notes in the order of the merged stream: the newest record's first, on equal
// times the lower unit's, and a unit's own notes in their order.
bool BeenHereSearch::MergeNotes() {
  constexpr int kSliceNotes = 2000;
  for (int n = 0; n < kSliceNotes; ++n) {
    if (cancelled_) return false;
    const uint64_t top = nextNote_.Top();
    if (top == 0) return false;
    const int k = UnitOfKey(top);
    Unit& u = *units_[size_t(k)];
    const Note& note = u.notes[u.nextNote++];
    nextNote_.Set(k, u.nextNote < u.notes.size() ? NoteKey(u.notes[u.nextNote].after, k) : 0);
    if (!TakeNote(k, note)) return false;
  }
  return true;
}

// false when the note ends the search.
bool BeenHereSearch::TakeNote(int k, const Note& note) {
  switch (note.kind) {
    case Note::Kind::Message:
      ShowMessage(note.text, Title());
      return !cancelled_;
    case Note::Kind::ReadFailed:
      return ShowMessage(note.text, Title(), MsgButtons::OkCancel) != MsgAnswer::Cancel && !cancelled_;
    case Note::Kind::OpenFailed:
      dpCount_ = RecordsBefore(k, note);
      ShowMessage(note.text, Title());
      return false;
    case Note::Kind::OutOfOrder:
      dpCount_ = RecordsBefore(k, note);
      ShowMessage(QStringLiteral("Error 776143: DP_Count = %1\r\n").arg(dpCount_) + note.text, Title());
      return false;
    case Note::Kind::Visit:
      break;
  }
  BeenHereVisit visit;
  QString startText, endText;
  timeText_(note.visitStart, &startText, &visit.start);
  timeText_(note.visitEnd, &endText, &visit.end);
  visits_.push_back(visit);
  newText_ += QString::number(visits_.size()).rightJustified(4, QLatin1Char('0')) + QStringLiteral(" Unit-") +
              QString::number(units_[size_t(k)]->j) + QStringLiteral(":      ") + startText;
  if (note.visitStart != note.visitEnd) newText_ += QStringLiteral(" -- ") + endText;
  newText_ += QStringLiteral("\r\n");
  return !query_.mostRecentOnly;
}

// The records the merged stream takes up to the note of unit k, that unit's own included. Each
// other unit's walk went past the note's place, so its files are read again, silently, up to
// it: only a fault that ends the search asks, and its message counts the records.
int64_t BeenHereSearch::RecordsBefore(int k, const Note& note) {
  int64_t count = note.walked;
  if (note.after == kBeforeAnyRecord) return count;
  for (const auto& u : units_) {
    if (u->index == k || cancelled_) continue;
    const int64_t walked = u->walked.load(std::memory_order_relaxed);
    Walk walk(query_, *u, nullptr);
    // On an equal time, a lower unit's record comes first.
    const uint32_t bound = u->index < k ? note.after - 1 : note.after;
    for (int64_t n = 0; n < walked && walk.Prime() && walk.curTime > bound; ++n, walk.Advance()) ++count;
  }
  return count;
}

void BeenHereSearch::End() {
  ended_ = true;
  stop_ = true;
  StopWorkers();
  units_.clear();
  zones_.reset();
  nextNote_ = NewestFirstTree();
}

QString BeenHereSearch::TimeTextOrHex(uint32_t packed) {
  QString text;
  QDateTime local;
  if (IsCalendarTime(packed) && timeText_(packed, &text, &local)) return text;
  return Library::HexPad(int32_t(packed), 8);
}
