#include "hour_files.h"

#include <sys/stat.h>
#include <time.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <utility>

#include "data_store.h"
#include "hour_file_name.h"
#include "hour_image.h"
#include "run_error.h"

namespace {

constexpr int kMaxHourKeys = 400;
// The state of this many files written last is kept (a few dozen bytes each): far more than
// the files that thousands of active units append to.
constexpr int kMaxCachedFiles = 50000;
constexpr qint64 kFolderTimeTrustedAfterNs = 50 * 1000 * 1000;

int LastKey(const QByteArray& records) {
  return records.size() < kRecordSize ? -1 : HourKey16(ReadU32(records.constData() + records.size() - kRecordSize));
}

// True when one of the records (ascending by key) has this key.
bool HasKey(const QByteArray& records, uint16_t key) {
  for (qsizetype at = records.size() - kRecordSize; at >= 0; at -= kRecordSize) {
    const uint16_t k = HourKey16(ReadU32(records.constData() + at));
    if (k <= key) return k == key;
  }
  return false;
}

QString Hex4(int v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

HourFiles::HourFiles(QString dataFolder, std::function<void(const QString&)> logLine, DataStore* store)
    : dataFolder_(std::move(dataFolder)), logLine_(std::move(logLine)), store_(store) {
  if (!dataFolder_.endsWith(QLatin1Char('/'))) dataFolder_ += QLatin1Char('/');
}

qint64 HourFiles::FolderTime(const QString& unitId) const {
  struct stat st;
  return ::stat(QFile::encodeName(dataFolder_ + unitId).constData(), &st) == 0 ? MtimeNs(st) : -1;
}

bool HourFiles::ListingHolds(const QString& unitId) const {
  const qint64 listed = names_.value(unitId).folderTime;
  if (listed < 0 || listed != FolderTime(unitId)) return false;
  // File times move in ticks: a folder changed within the last tick or so may have changed
  // again unseen.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec - listed > kFolderTimeTrustedAfterNs;
}

HourFiles::HourNames& HourFiles::Names(const QString& unitId) {
  auto it = names_.find(unitId);
  if (it != names_.end()) return it->names;
  Listing listing;
  listing.folderTime = FolderTime(unitId);
  const QStringList files = QDir(dataFolder_ + unitId).entryList(QDir::Files, QDir::Name);
  for (const QString& name : files) {
    if (!HourFileName::Parse(name)) continue;
    const QString key = name.left(8);                                   // "YYMMDDhh"
    if (!listing.names.contains(key)) listing.names.insert(key, name);  // the first in name order
  }
  return names_.insert(unitId, listing)->names;
}

bool HourFiles::StatFile(const QString& relPath, struct stat* st) {
  return store_ ? store_->Stat(relPath, st) : ::stat(QFile::encodeName(dataFolder_ + relPath).constData(), st) == 0;
}

QString HourFiles::PathOf(const QString& hourKey, uint16_t firstKey) {
  const QString name = Names(unitId_).value(hourKey);
  const QString relPath = name.isEmpty() ? QString() : unitId_ + QLatin1Char('/') + name;
  if (!name.isEmpty() && staged_.count(relPath)) return relPath;
  // The folder is listed again when a file may have come, gone or been renamed by hand since
  // the last listing: for an hour not listed, whenever the listing is in doubt; for a listed
  // file, when it is no longer at its name (removed, or renamed to another local part or bias
  // suffix; checked through the store's held descriptor, without a path lookup while the file
  // is unchanged). The hour's file is then the first with its UTC part, as every reader finds
  // it, whatever the rest of its name.
  bool relist;
  if (name.isEmpty()) {
    relist = !ListingHolds(unitId_);
  } else if (const auto cached = store_ ? cache_.constFind(relPath) : cache_.constEnd();
             cached != cache_.constEnd() && !cached->tail.isEmpty() && firstKey > cached->tail.back()) {
    // New seconds for a file written last by this store: staged from the state the write left,
    // which the store checks against the file right before the journal goes out (a file changed,
    // renamed or removed meanwhile gets the batch's records merged into the hour's file as it
    // stands, and the folder is listed again after the batch). A look now would only repeat that.
    relist = false;
    looked_ = {relPath, cached->AsStat(), true};
  } else {
    relist = !StatFile(relPath, &looked_.st);
    // Open, right after, takes this look instead of a second one.
    if (!relist) looked_.relPath = relPath;
  }
  if (!relist) return relPath;
  names_.remove(unitId_);
  const QString listed = Names(unitId_).value(hourKey);
  return listed.isEmpty() ? QString() : unitId_ + QLatin1Char('/') + listed;
}

bool HourFiles::StillAsWritten(const QString& relPath, Staged& file) {
  file.unchecked = false;
  struct stat st;
  if (!StatFile(relPath, &st)) {
    file.gone = true;
  } else if (file.basis && file.basis->SameFile(st) && st.st_size == file.basis->size) {
    return true;
  }
  MakeWhole(relPath, file);
  return false;
}

QString HourFiles::ExistingName(const QString& unitId, const QString& hourKey) { return Names(unitId).value(hourKey); }

void HourFiles::BeginBatch() {
  staged_.clear();
  undo_.clear();
  current_ = nullptr;
}

void HourFiles::BeginPacket(const QString& unitId) {
  unitId_ = unitId;
  currentFile_.clear();
  currentHour_ = 0;
  current_ = nullptr;
  previousKey_ = 0;
  undo_.clear();
}

void HourFiles::DropPacket() {
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    const auto found = staged_.find(it->relPath);
    if (found == staged_.end()) continue;
    if (it->at < 0) {
      staged_.erase(found);
      continue;
    }
    Staged& staged = found->second;
    staged.image.remove(staged.whole ? it->at : it->at - staged.originalSize, kRecordSize);
    if (staged.whole) staged.added.chop(kRecordSize);  // the packet's records came last
    staged.firstChange = it->firstChange;
  }
  undo_.clear();
  current_ = nullptr;
}

QByteArray HourFiles::ReadWhole(const QString& relPath, std::optional<FileChange::Basis>* basis, bool* reordered) {
  QByteArray image;
  struct stat st {};
  if (store_) {
    image = store_->Read(relPath, &st);
    if (image.size() % kRecordSize != 0) store_->CutTornTail(relPath, image, &st);
  } else {
    const QString path = dataFolder_ + relPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &st) != 0)
      throw RunError(kErrPathFileAccess, RunError::DescriptionOf(kErrPathFileAccess) + QStringLiteral(" (") + path +
                                             QStringLiteral(": ") + file.errorString() + QLatin1Char(')'));
    image = file.readAll();
    st.st_size = image.size();
  }
  *basis = FileChange::Basis{st.st_dev, st.st_ino, st.st_size};
  image.truncate(static_cast<qsizetype>(HourImage::WholeRecords(image.size())));
  *reordered = HourImage::PutInOrder(image);
  return image;
}

HourFiles::TailKeys HourFiles::LastKeys(TailKeys keys, const QByteArray& records) {
  const qsizetype count = records.size() / kRecordSize;
  for (qsizetype i = std::max<qsizetype>(0, count - kTailKeys); i < count; ++i) {
    const uint16_t key = HourKey16(ReadU32(records.constData() + i * kRecordSize));
    if (!keys.isEmpty() && key <= keys.back()) return {};  // not in order: nothing to go by
    keys.append(key);
  }
  if (keys.size() > kTailKeys) keys.remove(0, keys.size() - kTailKeys);
  return keys;
}

void HourFiles::MakeWhole(const QString& relPath, Staged& file) {
  if (file.whole) return;
  std::optional<FileChange::Basis> basis;
  bool reordered = false;
  // A file gone from its path is not made here: the store merges the records into the hour's
  // file wherever it stands now, which the staged basis tells it to look for.
  QByteArray image = file.created || file.gone ? QByteArray() : ReadWhole(relPath, &basis, &reordered);
  const bool same = file.created || (basis && file.basis && basis->device == file.basis->device &&
                                     basis->inode == file.basis->inode && basis->size == file.originalSize);
  file.added = file.image;
  if (!file.gone) file.basis = basis;
  if (!same || reordered || image.size() != file.originalSize) {
    // Changed by another program since the batch looked at it, or out of time order: the file as
    // it is now, with the new records merged in, is written whole.
    file.reordered = reordered;
    file.originalSize = image.size();
    file.firstChange = 0;
    for (qsizetype at = 0; at + kRecordSize <= file.image.size(); at += kRecordSize)
      HourImage::Insert(image, file.image.constData() + at);
  } else {
    image += file.image;
  }
  file.image = std::move(image);
  file.whole = true;
}

HourFiles::Staged& HourFiles::Open(const QString& relPath) {
  const Looked looked = std::exchange(looked_, Looked());
  if (const auto it = staged_.find(relPath); it != staged_.end()) return it->second;
  struct stat st = looked.st;
  const bool exists = (!looked.relPath.isEmpty() && looked.relPath == relPath) || StatFile(relPath, &st);
  Staged file;
  file.created = !exists;
  file.unchecked = looked.written && looked.relPath == relPath;
  if (exists) {
    file.originalSize = st.st_size;
    file.basis = FileChange::Basis{st.st_dev, st.st_ino, st.st_size, MtimeNs(st)};
    // The kept state stands for the file only while the file is still the one we wrote last:
    // a file removed, cut or rewritten by another program is looked at again.
    const auto cached = cache_.constFind(relPath);
    if (cached != cache_.constEnd() && st.st_size == cached->size && MtimeNs(st) == cached->mtimeNs &&
        st.st_ino == cached->inode && st.st_dev == cached->device) {
      file.tail = cached->tail;
    } else if (st.st_size != 0) {
      // Read whole, since its last records tell nothing of the ones before them: a file put out
      // of order by hand may hold a later second further up. A torn tail is cut first; a file
      // cut meanwhile is taken as it is.
      bool reordered = false;
      QByteArray image = ReadWhole(relPath, &file.basis, &reordered);
      file.tail = reordered ? TailKeys() : LastKeys({}, image);
      if (!reordered && file.basis->size == image.size() &&
          file.tail.size() * kRecordSize == std::min<qsizetype>(image.size(), kTailKeys * kRecordSize)) {
        file.originalSize = image.size();  // in order: its last seconds are all that appending needs
      } else {
        file.tail.clear();
        file.image = std::move(image);
        file.whole = true;
        file.reordered = reordered;
      }
    }
  }
  file.originalSize = file.whole ? file.image.size() : file.originalSize;
  file.firstChange = file.originalSize;
  // A packet brings up to 36 records, mostly of one hour: room for them at once.
  if (!file.whole) file.image.reserve(36 * kRecordSize);
  undo_.push_back({relPath, -1, 0});
  return staged_.insert_or_assign(relPath, std::move(file)).first->second;
}

bool HourFiles::Insert(const PackedTime& utc, const char* record, const std::function<QString()>& localHour8,
                       const QString& biasText) {
  PackedTime hour = utc;
  hour.minute = hour.second = 0;
  if (!current_ || hour.Pack() != currentHour_) {
    auto known = hourKeys_.constFind(hour.Pack());  // the same few hours over and over
    if (known == hourKeys_.constEnd()) {
      if (hourKeys_.size() > kMaxHourKeys) hourKeys_.clear();
      known = hourKeys_.insert(hour.Pack(), utc.HourKeyText());
    }
    const QString hourKey = *known;
    QString relPath;
    constexpr int kLooks = 3;
    for (int look = 1;; ++look) {
      relPath = PathOf(hourKey, HourKey16(ReadU32(record)));
      const bool listed = !relPath.isEmpty();
      if (!listed) {
        const QString name = hourKey + QLatin1Char('-') + localHour8() + QLatin1Char('_') + biasText;
        Names(unitId_).insert(hourKey, name);
        relPath = unitId_ + QLatin1Char('/') + name;
      }
      const auto found = staged_.find(relPath);
      const bool staged = found != staged_.end();
      current_ = staged ? &found->second : &Open(relPath);
      if (staged || !listed || !current_->created || look == kLooks) break;
      // The listed file went between the look and the open (renamed to another local part or
      // bias suffix): the hour's file is looked for again rather than made a second time.
      staged_.erase(relPath);
      undo_.pop_back();
      names_.remove(unitId_);
    }
    if (relPath != currentFile_) {  // a file opened anew starts with no previous key
      currentFile_ = relPath;
      previousKey_ = 0;
    }
    currentHour_ = hour.Pack();
  }
  Staged& file = *current_;

  const uint16_t key = HourKey16(ReadU32(record));
  if (key <= previousKey_ && !(key == 0 && previousKey_ == 0)) {
    logLine_(QStringLiteral("System Error #1: GG_new = \"%1\", GG_old = \"%2\"").arg(Hex4(key), Hex4(previousKey_)));
  }
  previousKey_ = key;

  qsizetype at = 0;
  if (!file.whole) {
    // After the last stored second: appended, nothing else to check.
    const int last = file.image.isEmpty() ? (file.tail.isEmpty() ? -1 : file.tail.back()) : LastKey(file.image);
    if (key > last) {
      at = file.Size();
      file.image.append(record, kRecordSize);
      undo_.push_back({currentFile_, at, file.firstChange});
      file.firstChange = std::min(file.firstChange, at);
      return true;
    }
    if (!file.unchecked || StillAsWritten(currentFile_, file)) {
      // A second of the file's last records or of this batch's (a packet sent again): a duplicate.
      if (std::binary_search(file.tail.cbegin(), file.tail.cend(), key) || HasKey(file.image, key)) return false;
      MakeWhole(currentFile_, file);
    }
  }
  // Binary search over the whole file (in order since it was read), so a record older than the
  // one before it still lands in order, and a second already on file is found wherever it is.
  if (!HourImage::Insert(file.image, record, &at)) return false;
  file.added.append(record, kRecordSize);
  undo_.push_back({currentFile_, at, file.firstChange});
  file.firstChange = std::min(file.firstChange, at);
  return true;
}

FileChanges HourFiles::TakeChanges() {
  FileChanges changes;
  for (const auto& [path, s] : staged_) {
    if (s.Size() == s.originalSize && !s.reordered) continue;
    FileChange change;
    change.path = path;
    change.basis = s.basis;
    change.records = s.whole ? s.added : s.image;
    if (s.reordered)
      logLine_(QStringLiteral("Hour file %1 was out of time order: written again in order").arg(change.path));
    if (!s.whole) {
      change.kind = FileChange::Kind::kAppend;
      change.offset = s.originalSize;
      change.bytes = s.image;
    } else if (s.firstChange == s.originalSize && !s.reordered) {
      change.kind = FileChange::Kind::kAppend;
      change.offset = s.originalSize;
      change.bytes = s.image.mid(s.originalSize);
      change.whole = s.image;
    } else {
      change.kind = FileChange::Kind::kReplace;
      change.bytes = s.image;
    }
    changes.append(change);
  }
  return changes;
}

void HourFiles::Committed() {
  for (const auto& [path, file] : staged_) {
    // A file made by this commit changed its folder; the listing knows it already.
    if (file.created) {
      const QString unitId = path.left(path.indexOf(QLatin1Char('/')));
      if (const auto listing = names_.find(unitId); listing != names_.end()) listing->folderTime = FolderTime(unitId);
    }
    struct stat st;
    const bool found = store_ ? store_->WrittenStat(path, &st) || store_->Stat(path, &st)
                              : ::stat(QFile::encodeName(dataFolder_ + path).constData(), &st) == 0;
    const bool rebased = store_ && store_->Rebased().contains(path);
    if (!found || st.st_size != file.Size() || rebased) {
      // Not what we staged (an untouched file of odd length): looked at again next time. A file
      // the store found changed may have been renamed: its folder is listed again.
      cache_.remove(path);
      if (rebased) names_.remove(path.left(path.indexOf(QLatin1Char('/'))));
      continue;
    }
    if (cache_.size() >= kMaxCachedFiles && !cache_.contains(path)) cache_.clear();
    TailKeys tail = LastKeys(file.whole ? TailKeys() : file.tail, file.image);
    if (tail.isEmpty() && st.st_size > 0) {  // records out of order (put there by hand)
      cache_.remove(path);
      continue;
    }
    cache_.insert(path, Cached{st.st_size, MtimeNs(st), st.st_dev, st.st_ino, std::move(tail)});
  }
  staged_.clear();
  undo_.clear();
  current_ = nullptr;
}
