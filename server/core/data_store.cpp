#include "data_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "data_journal.h"
#include "dp_record.h"
#include "hour_file_name.h"
#include "hour_image.h"
#include "mapped_bytes.h"
#include "packet_maps.h"
#include "run_error.h"

namespace {

[[noreturn]] void Fail(const QString& what, int err) {
  const int number = (err == ENOENT || err == ENOTDIR) ? kErrPathNotFound : kErrPathFileAccess;
  throw RunError(number, RunError::DescriptionOf(number) + QStringLiteral(" (%1: %2)").arg(what, strerror(err)));
}

void WriteAll(int fd, const char* data, qsizetype size, qint64 offset, const QString& what) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(what, errno);
    }
    data += n;
    size -= n;
    offset += n;
  }
}

// fstat by the descriptor alone: the C library's fstat goes through fstatat with an empty
// path, which costs a path lookup in the kernel, and this runs a few times for every packet.
bool HeldStat(int fd, struct stat* st) { return ::syscall(SYS_fstat, fd, st) == 0; }

bool IsDescriptorShortage(int err) { return err == EMFILE || err == ENFILE; }

// A descriptor closed when the scope ends.
struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() {
    if (fd >= 0) ::close(fd);
  }
};

qint64 FileSize(int fd) {
  struct stat st;
  return HeldStat(fd, &st) ? st.st_size : -1;
}

bool IsFile(const struct stat& st, const FileChange::Basis& basis) {
  return st.st_dev == basis.device && st.st_ino == basis.inode && st.st_size == basis.size;
}

}  // namespace

bool DataStore::IsDataFilePath(const QString& relPath) {
  // "<unit>/<YYMMDDhh>-..." or "Log_<unit>/Log": one folder level, no dot folders.
  static const QRegularExpression pattern(QStringLiteral("^(?!\\.)[^/\\\\\\x00]+/(\\d{8}-[^/\\\\\\x00]*|Log)$"));
  if (!pattern.match(relPath).hasMatch()) return false;
  const bool map = relPath.endsWith(QLatin1String("/Log"));
  return map == relPath.startsWith(QLatin1String("Log_"));
}

DataStore::DataStore(QString dataFolder)
    : dataFolder_(dataFolder.endsWith(QLatin1Char('/')) ? std::move(dataFolder) : dataFolder + QLatin1Char('/')),
      watch_(dataFolder_) {}

DataStore::~DataStore() {
  for (const Held& file : std::as_const(open_)) ::close(file.fd);
  for (const Mapped& map : std::as_const(mapped_)) MappedBytes::Unmap(map.bytes, PacketMaps::kMapSize);
  if (journalFd_ >= 0) {
    // Every change reached its file: nothing is left to replay at the next start, so files
    // that someone edits or removes meanwhile are not written back.
    // A failed cut only means one harmless replay.
    if (applied_ && ::ftruncate(journalFd_, 0) != 0) qWarning("journal not emptied: %s", strerror(errno));
    ::close(journalFd_);
  }
}

DataStore::HeldMap::iterator DataStore::LetGo(HeldMap::iterator file) {
  ::close(file->fd);
  byUse_.erase(file->use);
  if (file->slot + 1 != slots_.size()) {
    slots_[file->slot] = slots_.back();
    open_.find(slots_[file->slot])->slot = file->slot;
  }
  slots_.pop_back();
  return open_.erase(file);
}

bool DataStore::LetGoLeastRecent() {
  if (byUse_.empty()) return false;
  LetGo(open_.find(byUse_.front()));
  return true;
}

void DataStore::LetGoAtRandom() {
  // Units report round robin: with more files in use than the limit holds, the least recently
  // used would be the very file needed next, every time, while a random choice keeps nearly all.
  LetGo(open_.find(slots_[std::uniform_int_distribution<size_t>(0, slots_.size() - 1)(pick_)]));
}

void DataStore::MakeRoom() {
  while (open_.size() >= heldLimit_ && !open_.isEmpty()) {
    if (LeastRecentIsPast())
      LetGoLeastRecent();
    else
      LetGoAtRandom();
  }
}

bool DataStore::LeastRecentIsPast() const { return !byUse_.empty() && open_.constFind(byUse_.front())->past; }

bool DataStore::IsPastHour(const QString& relPath) {
  const auto folder = folders_.find(FolderOf(relPath));
  if (folder == folders_.end()) return false;
  // "<unit>/YYMMDDhh-...": the UTC hour, in an order that sorts as text.
  const qsizetype hourAt = relPath.indexOf(QLatin1Char('/')) + 1;
  const QStringView hour = QStringView(relPath).mid(hourAt, 8);
  const QString& latest = folder->latestHour;
  // An earlier hour (a packet sent again late) is past from the start.
  if (!latest.isEmpty() && hour <= QStringView(latest).mid(hourAt, 8))
    return hour != QStringView(latest).mid(hourAt, 8);
  // Units move on from hour to hour: the file of the hour before is seldom written again, and
  // goes first when the limit is reached.
  if (const auto before = open_.find(latest); !latest.isEmpty() && before != open_.end()) {
    before->past = true;
    byUse_.splice(byUse_.begin(), byUse_, before->use);
  }
  folder->latestHour = relPath;
  return false;
}

void DataStore::BeginBatch() {
  const FolderWatch::Changes changes = watch_.Take();
  if (changes.all) {
    // Unwatched: each folder is checked at the first use of one of its files in the batch.
    ++folderCheck_;
    unwatched_ = true;
    return;
  }
  // Watched: the few folders in doubt are checked here, so a packet's look at its files costs
  // no folder look-up; after a time unwatched, every folder once.
  if (std::exchange(unwatched_, false))
    for (const QString& name : folders_.keys()) FolderStands(name);
  for (const QString& name : changes.names)
    if (const auto it = folders_.find(name); it != folders_.end()) {
      it->checked = 0;
      FolderStands(name);
    }
}

bool DataStore::FolderStands(const QString& folder) {
  const auto it = folders_.find(folder);
  if (it == folders_.end() || it->checked == folderCheck_) return true;
  struct stat st;
  if (::stat(QFile::encodeName(dataFolder_ + folder).constData(), &st) == 0 && st.st_dev == it->device &&
      st.st_ino == it->inode) {
    it->checked = folderCheck_;
    return true;
  }
  // Moved away, removed or replaced: its files are no longer the unit's files at their paths.
  LetGoFolder(folder);
  return false;
}

void DataStore::LetGoFolder(const QString& folder) {
  folders_.remove(folder);
  for (auto file = open_.begin(); file != open_.end();) {
    if (FolderOf(file.key()) != folder) {
      ++file;
      continue;
    }
    file = LetGo(file);
  }
}

void DataStore::Hold(const QString& relPath, int fd, const struct stat& folder) {
  const QString name = FolderOf(relPath);
  const auto known = folders_.constFind(name);
  // Opened in another folder than the files held under that name: those are let go.
  if (known != folders_.constEnd() && (known->device != folder.st_dev || known->inode != folder.st_ino))
    LetGoFolder(name);
  if (const auto same = folders_.find(name); same != folders_.end())
    same->checked = folderCheck_;
  else
    folders_.insert(name, Folder{folder.st_dev, folder.st_ino, folderCheck_, QString()});
  const bool past = IsPastHour(relPath);
  MakeRoom();
  byUse_.push_back(relPath);
  slots_.push_back(relPath);
  open_.insert(relPath, Held{fd, std::prev(byUse_.end()), slots_.size() - 1, past});
}

int DataStore::OpenInFolder(const QString& relPath, int flags, struct stat* folder, int* folderFd) {
  const qsizetype slash = relPath.lastIndexOf(QLatin1Char('/'));
  const QString folderPath = dataFolder_ + relPath.left(slash);
  const QByteArray folderName = QFile::encodeName(folderPath);
  const QByteArray fileName = QFile::encodeName(relPath.mid(slash + 1));
  // The file is opened through its folder's descriptor, so the folder it was found in is known
  // for sure. A folder missing (removed by hand, or moved away again right after it was made,
  // when an operator moves folders around) is made again, a bounded number of times.
  constexpr int kAttempts = 50;
  for (int attempt = 1;; ++attempt) {
    int dir;
    do dir = ::open(folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (dir < 0 && IsDescriptorShortage(errno) && LetGoLeastRecent());
    if (dir < 0) {
      if (errno == ENOENT && (flags & O_CREAT) && attempt < kAttempts) {
        QDir().mkpath(folderPath);
        continue;
      }
      return -1;
    }
    int fd;
    do fd = ::openat(dir, fileName.constData(), flags, 0644);
    while (fd < 0 && IsDescriptorShortage(errno) && LetGoLeastRecent());
    int err = errno;
    if (fd < 0 && err == ENOENT && (flags & O_CREAT) && attempt < kAttempts) {
      ::close(dir);  // the folder was removed after it was found (replaced by one moved back)
      continue;
    }
    if (fd >= 0 && !HeldStat(dir, folder)) {
      err = errno;
      ::close(fd);
      fd = -1;
    }
    if (fd >= 0 && folderFd)
      *folderFd = dir;
    else
      ::close(dir);
    errno = err;
    return fd;
  }
}

int DataStore::OpenFile(const QString& relPath, bool create) {
  if (const auto it = open_.find(relPath); it != open_.end()) {
    Touch(it);
    return it->fd;
  }
  struct stat folder;
  const int fd = OpenInFolder(relPath, OpenFlags(relPath) | (create ? O_CREAT : 0), &folder);
  if (fd < 0 && !create && (errno == ENOENT || errno == ENOTDIR)) return -1;
  if (fd < 0) Fail(relPath, errno);
  Hold(relPath, fd, folder);
  return fd;
}

int DataStore::OpenOnce(const QString& relPath, bool create) {
  const QByteArray path = QFile::encodeName(dataFolder_ + relPath);
  int fd;
  do fd = ::open(path.constData(), OpenFlags(relPath));
  while (fd < 0 && IsDescriptorShortage(errno) && LetGoLeastRecent());
  const bool missing = fd < 0 && (errno == ENOENT || errno == ENOTDIR);
  if (missing && !create) return -1;
  if (missing) {  // made as OpenFile makes it
    struct stat folder;
    fd = OpenInFolder(relPath, OpenFlags(relPath) | O_CREAT, &folder);
  }
  if (fd < 0) Fail(relPath, errno);
  return fd;
}

int DataStore::OpenFlags(const QString& relPath) {
  // Hour files only ever grow at their end, and an append lands at the end the file has at
  // that moment: a file cut meanwhile gets no hole of zero bytes (see Apply).
  return O_RDWR | O_CLOEXEC | (IsMap(relPath) ? 0 : O_APPEND);
}

bool DataStore::WrittenStat(const QString& relPath, struct stat* st) const {
  const auto it = written_.constFind(relPath);
  if (it == written_.constEnd()) return false;
  *st = *it;
  return true;
}

bool DataStore::StillThere(const QString& relPath, int fd, struct stat* st) {
  // A moved folder changes nothing about the files in it: its identity at its path tells.
  if (unwatched_ && !FolderStands(FolderOf(relPath))) return false;  // fd is let go with its folder
  if (!HeldStat(fd, st) || st->st_nlink == 0) return false;          // removed, or replaced by a rename
  // A write sets a file's change time to its modification time; a change time of its own
  // means the file was renamed (or its attributes changed): only then is its path looked up.
  if (st->st_ctim.tv_sec == st->st_mtim.tv_sec && st->st_ctim.tv_nsec == st->st_mtim.tv_nsec) return true;
  struct stat byPath;
  return ::stat(QFile::encodeName(dataFolder_ + relPath).constData(), &byPath) == 0 && byPath.st_dev == st->st_dev &&
         byPath.st_ino == st->st_ino;
}

bool DataStore::StatMap(const QString& relPath, struct stat* st) {
  // By its path: a map is replaced by a rebuild, and another program may cut or remove it.
  const QByteArray path = QFile::encodeName(dataFolder_ + relPath);
  if (::stat(path.constData(), st) != 0 || !S_ISREG(st->st_mode)) {
    Unmap(relPath);
    return false;
  }
  const auto it = mapped_.constFind(relPath);
  const bool whole = st->st_size == PacketMaps::kMapSize;
  if (it != mapped_.constEnd() && whole && it->device == st->st_dev && it->inode == st->st_ino) return true;
  Unmap(relPath);
  if (!whole) return true;
  int fd;
  do fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
  while (fd < 0 && IsDescriptorShortage(errno) && LetGoLeastRecent());
  if (fd < 0) return true;  // seen; the write opens it, or reports why it cannot
  const ClosedAtEnd closed{fd};
  // The file opened is the one mapped, whatever came to the path since the look.
  struct stat opened;
  if (!HeldStat(fd, &opened) || opened.st_size != PacketMaps::kMapSize) return true;
  if (char* bytes = MappedBytes::Map(fd, PacketMaps::kMapSize))
    mapped_.insert(relPath, Mapped{bytes, opened.st_dev, opened.st_ino});
  return true;
}

void DataStore::Unmap(const QString& relPath) {
  if (const auto it = mapped_.find(relPath); it != mapped_.end()) {
    MappedBytes::Unmap(it->bytes, PacketMaps::kMapSize);
    mapped_.erase(it);
  }
}

DataStore::MapStore DataStore::StoreInMap(const FileChange& change) {
  const auto it = mapped_.constFind(change.path);
  if (it == mapped_.constEnd() || change.offset < 0 || change.offset + change.bytes.size() > PacketMaps::kMapSize)
    return MapStore::kNotMapped;
  if (beforeWrite) beforeWrite(change.path, change.offset, change.bytes);
  if (MappedBytes::Store(it->bytes + change.offset, change.bytes.constData(), static_cast<size_t>(change.bytes.size())))
    return MapStore::kStored;
  Unmap(change.path);
  return MapStore::kCut;
}

bool DataStore::Stat(const QString& relPath, struct stat* st) {
  if (IsMap(relPath)) return StatMap(relPath, st);
  // A look is no use: the write that follows it moves the file up the use order.
  if (const auto it = open_.find(relPath); it != open_.end()) {
    if (StillThere(relPath, it->fd, st)) return true;
    CloseFile(relPath);  // found anew: a folder gone lets its files go in the check
  }
  const QByteArray path = QFile::encodeName(dataFolder_ + relPath);
  if (::stat(path.constData(), st) != 0 || !S_ISREG(st->st_mode)) return false;
  struct stat folder;
  const int fd = OpenInFolder(relPath, OpenFlags(relPath), &folder);
  // Gone since the look (its folder moved away meanwhile): missing. Otherwise seen but not
  // held: the write opens it, or reports why it cannot.
  if (fd < 0) return errno != ENOENT && errno != ENOTDIR;
  if (!HeldStat(fd, st)) {
    ::close(fd);
    return false;
  }
  Hold(relPath, fd, folder);
  return true;
}

QByteArray DataStore::Read(const QString& relPath, struct stat* read) {
  QByteArray bytes;
  if (!ReadIfThere(relPath, &bytes, read)) Fail(relPath, ENOENT);
  return bytes;
}

bool DataStore::ReadIfThere(const QString& relPath, QByteArray* content, struct stat* read) {
  // Never made here: a file renamed or removed since it was found must not leave an empty one
  // at its old name, a second file for its hour.
  const int fd = OpenFile(relPath, false);
  if (fd < 0) return false;
  // A read that races another program's cut can return the old length with zero bytes past the
  // new end (the kernel clears the cut page while the copy runs): the bytes are taken only when
  // the file still has the length read. Below its new end a cut clears nothing, so a file that
  // keeps changing is taken up to the length it has after the read.
  constexpr int kAttempts = 100;
  for (int attempt = 1;; ++attempt) {
    const qint64 size = FileSize(fd);
    if (size < 0) Fail(relPath, errno);
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got), got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(relPath, errno);
      if (n == 0) break;  // cut meanwhile
      got += n;
    }
    struct stat now;
    const qint64 after = HeldStat(fd, &now) ? now.st_size : -1;
    if (after == got || (attempt == kAttempts && after >= 0)) {
      bytes.truncate(static_cast<qsizetype>(std::min<qint64>(got, after)));
      if (read) {
        *read = now;
        read->st_size = bytes.size();
      }
      *content = std::move(bytes);
      return true;
    }
  }
}

void DataStore::NoteTornTail(const QString& relPath, qint64 size) const {
  if (note)
    note(QStringLiteral("Hour file %1 ended in a torn record: cut from %2 to %3 bytes before writing to it")
             .arg(relPath)
             .arg(size)
             .arg(HourImage::WholeRecords(size)));
}

void DataStore::CutTornTail(const QString& relPath, const QByteArray& image, struct stat* read) {
  const qint64 whole = HourImage::WholeRecords(image.size());
  if (whole == image.size()) return;
  // Swapped in whole rather than cut in place: another program may cut the file again at any
  // moment, and a cut in place to a length it has meanwhile gone below would fill the gap with
  // zero bytes that read as records. A file changed since the read is left to the write that
  // follows, which merges into what it holds then.
  const FileChange::Basis wasRead{read->st_dev, read->st_ino, image.size()};
  if (!ReplaceFile(relPath, image.left(static_cast<qsizetype>(whole)), &wasRead, read)) return;
  NoteTornTail(relPath, image.size());
}

FileChange DataStore::Merged(const FileChange& change, QByteArray image) {
  const bool torn = image.size() % kRecordSize != 0;
  if (torn) {
    NoteTornTail(change.path, image.size());
    image.truncate(static_cast<qsizetype>(HourImage::WholeRecords(image.size())));
  }
  // A torn file, or one out of time order (a binary search would miss a second already there),
  // is written whole, even with nothing to add.
  bool changed = HourImage::PutInOrder(image) || torn;
  const qsizetype before = image.size();
  const QByteArray& records = change.records.isEmpty() ? change.bytes : change.records;
  for (qsizetype at = 0; at + kRecordSize <= records.size(); at += kRecordSize)
    changed = HourImage::Insert(image, records.constData() + at) || changed;
  FileChange merged;
  merged.path = change.path;
  merged.records = records;
  if (!changed) {  // every record is there already: an empty append changes nothing
    merged.kind = FileChange::Kind::kAppend;
    merged.offset = before;
    return merged;
  }
  merged.kind = FileChange::Kind::kReplace;
  merged.bytes = image;
  return merged;
}

FileChange DataStore::AppendedAtStart(FileChange made) {
  // Not a replacement: a file that is back at its path by the time of the write (its folder
  // moved back) keeps what it holds; the append then meets a longer file and is merged with it.
  made.kind = FileChange::Kind::kAppend;
  made.offset = 0;
  return made;
}

bool DataStore::IsBasis(const FileChange& change, const struct stat& st) {
  if (change.basis && !change.basis->SameFile(st)) return false;
  if (change.kind == FileChange::Kind::kAppend) return st.st_size == change.offset;
  return !change.basis || st.st_size == change.basis->size;
}

std::optional<FileChange> DataStore::Restaged(const FileChange& change) {
  struct stat st {};
  if (Stat(change.path, &st)) {
    if (IsBasis(change, st)) return std::nullopt;
    return MergedInto(change, change.path);
  }
  // Nothing at the path: a new hour's file is made with the change. Nothing is created before the
  // journal, so a crash leaves no empty files.
  if (!change.basis && change.kind == FileChange::Kind::kAppend && change.offset == 0) return std::nullopt;
  const QString now = HourFileNow(change.path);
  if (!now.isEmpty() && Stat(now, &st) && IsBasis(change, st)) {  // renamed, and as staged otherwise
    FileChange moved = change;
    moved.path = now;
    return moved;
  }
  return MergedInto(change, now);
}

FileChange DataStore::MergedInto(const FileChange& change, QString path) {
  FileChange target = change;
  // A file that goes between the look and the read (renamed again) is looked for again.
  constexpr int kLooks = 3;
  for (int look = 1; !path.isEmpty(); ++look) {
    target.path = path;
    struct stat st;
    QByteArray image;
    if (ReadIfThere(path, &image, &st)) {
      FileChange merged = Merged(target, image);
      merged.basis = FileChange::Basis{st.st_dev, st.st_ino, image.size()};
      return merged;
    }
    path = look < kLooks ? HourFileNow(change.path) : QString();
  }
  // Removed or moved away: made anew, with what the batch brings.
  target.path = change.path;
  FileChange made = AppendedAtStart(Merged(target, QByteArray()));
  made.basis.reset();
  return made;
}

QString DataStore::HourFileNow(const QString& relPath) {
  // Looked up by its path: this runs when a file was found changed, and a rename made right
  // before one of our own writes leaves no trace on a held descriptor.
  const auto held = open_.constFind(relPath);
  struct stat byPath, st;
  const bool there = ::stat(QFile::encodeName(dataFolder_ + relPath).constData(), &byPath) == 0;
  if (held != open_.constEnd() &&
      (!there || !HeldStat(held->fd, &st) || st.st_dev != byPath.st_dev || st.st_ino != byPath.st_ino))
    CloseFile(relPath);  // held under a name it no longer has
  if (there && S_ISREG(byPath.st_mode)) return relPath;
  const qsizetype slash = relPath.lastIndexOf(QLatin1Char('/'));
  const QString hour = relPath.mid(slash + 1, 9);  // "YYMMDDhh-"
  const QStringList names = QDir(dataFolder_ + relPath.left(slash)).entryList(QDir::Files, QDir::Name);
  for (const QString& name : names)
    if (name.startsWith(hour) && HourFileName::Parse(name)) return relPath.left(slash + 1) + name;
  return {};
}

FileChange DataStore::Repaired(const FileChange& change) {
  // The append went into the file at the path, which was cut meanwhile; any other change found
  // its file replaced, renamed or removed.
  struct stat now {};
  const auto written = written_.constFind(change.path);
  const bool cut = change.kind == FileChange::Kind::kAppend && written != written_.constEnd() &&
                   Stat(change.path, &now) && now.st_dev == written->st_dev && now.st_ino == written->st_ino;
  if (!cut) return MergedInto(change, HourFileNow(change.path));
  if (!change.whole.isEmpty()) {
    // Cut while the append was on its way: the file gets the content it was to have, so no
    // part of a cut record stays in front of the appended ones. Swapped in only over that file:
    // one renamed meanwhile is looked for again.
    if (note)
      note(QStringLiteral("Hour file %1 was cut while records were appended: written again whole").arg(change.path));
    FileChange rewritten;
    rewritten.kind = FileChange::Kind::kReplace;
    rewritten.path = change.path;
    rewritten.bytes = change.whole;
    rewritten.records = change.records;
    rewritten.basis = FileChange::Basis{now.st_dev, now.st_ino, now.st_size};
    return rewritten;
  }
  // Without the staged content: the file is what was left before the appended bytes. They
  // landed at the file's length right after the write, less their own; whatever stands there now
  // (the bytes, or what a second cut left of them) goes, or a torn record would stay in the middle.
  QByteArray image;
  if (!ReadIfThere(change.path, &image)) return MergedInto(change, HourFileNow(change.path));
  const qint64 landed = written->st_size - change.bytes.size();
  if (landed >= 0 && (image.size() <= landed || change.bytes.startsWith(image.mid(static_cast<qsizetype>(landed)))))
    image.truncate(static_cast<qsizetype>(landed));
  else if (image.endsWith(change.bytes))  // cut between the write and the look at its length
    image.chop(change.bytes.size());
  return Merged(change, image);
}

void DataStore::CloseFile(const QString& relPath) {
  if (const auto it = open_.find(relPath); it != open_.end()) LetGo(it);
  Unmap(relPath);
}

bool DataStore::ReplaceFile(const QString& relPath, const QByteArray& bytes, const FileChange::Basis* expected,
                            struct stat* made) {
  CloseFile(relPath);
  const qsizetype slash = relPath.lastIndexOf(QLatin1Char('/'));
  const QByteArray name = QFile::encodeName(relPath.mid(slash + 1));
  const QByteArray tempName = kTempPrefix + name;
  // The temporary file and the rename go through one descriptor of the folder: a folder moved
  // meanwhile gets both, and no temporary file is left behind where the rename cannot find it.
  struct stat folderState;
  int folder = -1;
  const int fd = OpenInFolder(relPath.left(slash + 1) + QString::fromLatin1(kTempPrefix) + relPath.mid(slash + 1),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, &folderState, &folder);
  if (fd < 0) Fail(relPath, errno);
  try {
    Write(fd, relPath, 0, bytes);
  } catch (...) {
    ::close(fd);
    ::unlinkat(folder, tempName.constData(), 0);
    ::close(folder);
    throw;
  }
  if (made && !HeldStat(fd, made)) *made = {};
  ::close(fd);
  const ClosedAtEnd folderClosed{folder};
  const auto fileIs = [&](const QByteArray& at) {
    struct stat st;
    return ::fstatat(folder, at.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsFile(st, *expected);
  };
  if (!expected) {
    if (::renameat(folder, tempName.constData(), folder, name.constData()) != 0) Fail(relPath, errno);
    return true;
  }
  // Swapped with the file at the path in one step, so whatever another program does meanwhile, the
  // file taken out is known: when it is not the one expected, it goes back.
  if (::renameat2(folder, tempName.constData(), folder, name.constData(), RENAME_EXCHANGE) == 0) {
    if (!fileIs(tempName)) {
      if (::renameat2(folder, tempName.constData(), folder, name.constData(), RENAME_EXCHANGE) == 0) {
        ::unlinkat(folder, tempName.constData(), 0);
        return false;
      }
    }
    ::unlinkat(folder, tempName.constData(), 0);
    return true;
  }
  int err = errno;
  if (err == EINVAL) {  // a file system without the swap: checked by name, then renamed over
    if (fileIs(name)) {
      if (::renameat(folder, tempName.constData(), folder, name.constData()) == 0) return true;
      err = errno;
    } else {
      err = ENOENT;
    }
  }
  ::unlinkat(folder, tempName.constData(), 0);
  if (err == ENOENT) return false;  // nothing at the path
  Fail(relPath, err);
}

bool DataStore::Apply(const FileChange& change, bool replaying) {
  switch (change.kind) {
    case FileChange::Kind::kReplace:
      // A folder removed since the crash (a unit's data deleted by hand) is not made again.
      if (replaying && !QFileInfo(dataFolder_ + change.path).dir().exists()) return true;
      return ReplaceFile(change.path, change.bytes, !replaying && change.basis ? &*change.basis : nullptr);
    case FileChange::Kind::kWriteAt:
    case FileChange::Kind::kAppend: {
      const bool append = change.kind == FileChange::Kind::kAppend;
      // A new hour's file that the crash kept from being made is made now, in its unit's
      // folder; any other missing file was removed by hand since.
      if (replaying && !QFileInfo::exists(dataFolder_ + change.path) &&
          !(append && change.offset == 0 && QFileInfo(dataFolder_ + change.path).dir().exists()))
        return true;
      // Only a new hour's file (and a packet map) is made here: an append to a file that has
      // gone since the check (renamed, moved away) goes to the hour's file as it stands instead,
      // so an hour never gets a second file.
      const bool create = replaying || !append || (change.offset == 0 && !change.basis);
      const bool map = IsMap(change.path);
      const MapStore inMap = map && !replaying ? StoreInMap(change) : MapStore::kNotMapped;
      if (inMap == MapStore::kStored) return true;
      // Maps are never held: one not mapped goes through a descriptor of its own.
      const ClosedAtEnd once{map ? OpenOnce(change.path, create) : -1};
      const int fd = map ? once.fd : OpenFile(change.path, create);
      if (fd < 0) return false;
      if (replaying) {
        // A file that lost the part before the change (removed by hand) is left alone:
        // writing there would leave a hole of zero bytes that reads as records.
        const qint64 size = FileSize(fd);
        if (size < (append ? change.offset : change.offset + change.bytes.size())) return true;
        if (append && ::ftruncate(fd, change.offset) != 0) Fail(change.path, errno);
      }
      if (inMap == MapStore::kCut)  // past the write's seam already
        WriteAll(fd, change.bytes.constData(), change.bytes.size(), change.offset, change.path);
      else
        Write(fd, change.path, change.offset, change.bytes);
      if (!append || replaying) return true;
      // The append went to the file's end: unless the file was cut meanwhile, that is where
      // it was staged to go; and unless it lost its last link (replaced or removed before or while
      // it was written), it is the file at the path.
      struct stat st;
      if (!HeldStat(fd, &st)) Fail(change.path, errno);
      written_.insert(change.path, st);
      return st.st_nlink > 0 && st.st_size == change.offset + change.bytes.size();
    }
  }
  return true;
}

void DataStore::Write(int fd, const QString& relPath, qint64 offset, const QByteArray& bytes) {
  if (beforeWrite) beforeWrite(relPath, offset, bytes);
  WriteAll(fd, bytes.constData(), bytes.size(), offset, relPath);
}

void DataStore::OpenJournal() {
  if (journalFd_ >= 0) return;
  const QByteArray path = QFile::encodeName(dataFolder_ + DataJournal::kFileName);
  do journalFd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  while (journalFd_ < 0 && IsDescriptorShortage(errno) && LetGoLeastRecent());
  if (journalFd_ < 0) Fail(QString::fromLatin1(DataJournal::kFileName), errno);
}

void DataStore::Commit(const FileChanges& changes) {
  rebased_.clear();
  written_.clear();
  if (changes.isEmpty()) return;
  OpenJournal();
  FileChanges amended;  // a copy, made only when a change has to be made anew
  const FileChanges* apply = &changes;
  const auto amend = [&](qsizetype i, const FileChange& change) {
    if (apply == &changes) {
      amended = changes;
      apply = &amended;
    }
    amended[i] = change;
    rebased_.insert(changes[i].path);
    rebased_.insert(change.path);  // another file of the hour, when the staged one was renamed
  };
  // Hour files are checked against the files as they are now, right before the journal goes out.
  failedPath_.clear();
  for (qsizetype i = 0; i < changes.size(); ++i) {
    const FileChange& change = changes[i];
    if (change.kind != FileChange::Kind::kAppend && !(change.kind == FileChange::Kind::kReplace && change.basis))
      continue;
    failedPath_ = change.path;
    if (std::optional<FileChange> restaged = Restaged(change)) amend(i, *restaged);
  }
  const auto journal = [&] {
    failedPath_.clear();
    Write(journalFd_, QString::fromLatin1(DataJournal::kFileName), 0, DataJournal::Encode(*apply));
  };
  journal();
  applied_ = false;
  // A file changing under the writes over and over gets this many tries; the last is written
  // whatever the file is then.
  constexpr int kAttempts = 20;
  for (qsizetype i = 0; i < apply->size(); ++i) {
    failedPath_ = (*apply)[i].path;
    for (int attempt = 1; !Apply((*apply)[i], false) && attempt <= kAttempts; ++attempt) {
      // Changed by another program between the check and the write: made anew from what the
      // hour's file holds now, through the journal again (what is already applied applies
      // again harmlessly).
      FileChange again = Repaired((*apply)[i]);
      if (attempt == kAttempts) again.basis.reset();
      amend(i, again);
      journal();
      failedPath_ = (*apply)[i].path;
    }
  }
  failedPath_.clear();
  applied_ = true;
}

QStringList DataStore::Recover() {
  QStringList notes;
  OpenJournal();
  // Held until this process ends (the lock goes with the descriptor, also on a crash).
  if (::flock(journalFd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(journalFd_);
    journalFd_ = -1;
    if (err == EWOULDBLOCK)
      throw RunError(kErrPathFileAccess, RunError::DescriptionOf(kErrPathFileAccess) +
                                             QStringLiteral(" (the data folder %1 is in use by another data server)")
                                                 .arg(QDir::toNativeSeparators(dataFolder_)));
    Fail(QString::fromLatin1(DataJournal::kFileName), err);
  }
  QByteArray record(static_cast<qsizetype>(std::max<qint64>(FileSize(journalFd_), 0)), '\0');
  for (qsizetype got = 0; got < record.size();) {
    const ssize_t n = ::pread(journalFd_, record.data() + got, static_cast<size_t>(record.size() - got), got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(QString::fromLatin1(DataJournal::kFileName), errno);
    if (n == 0) {
      record.truncate(got);
      break;
    }
    got += n;
  }
  // Until the record is applied whole, the journal is kept, also when start-up fails here.
  applied_ = false;
  if (const auto changes = DataJournal::Decode(record)) {
    for (const FileChange& change : *changes) {
      if (!IsDataFilePath(change.path))
        throw RunError(kErrPathFileAccess,
                       RunError::DescriptionOf(kErrPathFileAccess) +
                           QStringLiteral(" (the journal %1 names \"%2\", which is no hour file or packet map of the "
                                          "data folder; it is kept for inspection and must be removed by hand)")
                               .arg(QDir::toNativeSeparators(dataFolder_ + DataJournal::kFileName), change.path));
    }
    for (const FileChange& change : *changes) {
      failedPath_ = change.path;
      Apply(change, true);
      notes << QStringLiteral("Recovery: applied the last packet's change to %1 again").arg(change.path);
    }
    failedPath_.clear();
  } else if (!record.isEmpty()) {
    notes << QStringLiteral("Recovery: dropped an unfinished journal record (%1 bytes)").arg(record.size());
  }
  if (::ftruncate(journalFd_, 0) != 0) Fail(QString::fromLatin1(DataJournal::kFileName), errno);
  applied_ = true;

  // Replacements swap a temporary file in; one left by a crash is ours to remove. Nothing else
  // is touched: a torn append can only be in a file of the journal's record, which the replay
  // has just set to its whole length.
  QDirIterator units(dataFolder_, QDir::Dirs | QDir::NoDotAndDotDot);
  while (units.hasNext()) {
    QDirIterator files(units.next(), {QString::fromLatin1(kTempPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
      const QString path = files.next();
      QFile::remove(path);
      notes << QStringLiteral("Recovery: removed unfinished file %1").arg(path);
    }
  }
  return notes;
}
