#pragma once
// Writes the hour files and packet maps of the data folder so that a crash at any moment
// (kill -9) leaves every file as it was before a packet or as after it.
//
// Commit(changes) first writes the journal record of a batch of packets (data_journal.h) in
// one write, then applies the changes: appends at the file's end in the common case (hour
// files are open for appending, so a file cut meanwhile never gets a hole), a whole new file through
// a temporary file and a rename when a record lands inside a file, single bytes in place for
// packet maps. Readers in other programs therefore see either the old content or the old
// content plus whole appended records (a reader that meets a length that is not a multiple
// of 14 is looking at an append in progress and ignores the incomplete tail).
//
// The journal is emptied when the store closes after a complete commit, so a clean stop
// leaves nothing to replay.
//
// No fsync: a killed process loses nothing that reached the page cache, and every write here
// is done before the packet is acknowledged. Power loss is not covered, as before.
//
// Temporary files start with ".tmp-", so they never match an hour file's "YYMMDDhh-*" name.
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <functional>
#include <list>
#include <optional>
#include <random>
#include <vector>

#include "file_change.h"
#include "folder_watch.h"

class DataStore {
 public:
  explicit DataStore(QString dataFolder);  // ".../wandorel/Data/"
  ~DataStore();
  DataStore(const DataStore&) = delete;
  DataStore& operator=(const DataStore&) = delete;

  // Start-up, before any packet is taken: applies a complete journal record again, drops a
  // torn one and removes temporary files; no other file is touched (an odd-length file that
  // was there before is none of ours to cut). Returns a log text for each repair (empty when
  // there was nothing to do). Throws RunError when the folder cannot be written, when another
  // data server holds it (the folder stays locked to this store until it closes, so a second
  // copy never repairs files that the first one is writing), or when the journal names a
  // path that is no hour file or packet map under the data folder. The journal is emptied
  // only after its record was applied whole: a start-up that fails keeps it.
  QStringList Recover();

  // "<unit>/<YYMMDDhh>-<rest>" or "Log_<unit>/Log", nothing that leaves the data folder.
  static bool IsDataFilePath(const QString& relPath);

  // Journal, then apply. Throws RunError (number, description) when a write fails;
  // FailedPath() then names the file (empty when the journal itself failed).
  // An hour file that another program changed since its append was staged (cut, rewritten,
  // removed), checked before the journal goes out and again right after the append, gets the
  // append's records merged into what it holds now instead, through the journal as always:
  // no record lands after a torn tail or past a hole. The same holds for a change with the
  // file it was staged from (FileChange::basis): an hour file replaced (a copy moved over it),
  // renamed within its hour (another local part or bias suffix) or changed in length since, at
  // the check before the journal or at the write itself, gets the batch's records merged into
  // the hour's file as it stands, so an hour keeps one file and no acknowledged record is lost.
  void Commit(const FileChanges& changes);
  const QString& FailedPath() const { return failedPath_; }
  // The paths whose change Commit had to make anew: their staged images are not the files.
  const QSet<QString>& Rebased() const { return rebased_; }
  // The state of a file right after the last Commit appended to it (false when it did not).
  bool WrittenStat(const QString& relPath, struct stat* st) const;

  const QString& DataFolder() const { return dataFolder_; }

  // Held descriptors: at most this many hour files stay open between packets. The server sizes
  // it from the descriptors its limit leaves free (a fleet of thousands of units keeps every hour
  // file it writes open when the limit allows); a shortage of descriptors all the same (EMFILE,
  // ENFILE) lets the least recently used held files go until the open succeeds, and only an open
  // with nothing left to let go fails. At the limit, a past hour's file goes first.
  //
  // Packet maps take no descriptor: a whole map (PacketMaps::kMapSize bytes) is mapped into
  // memory at its first look and marked there, checked against its path at every look. A map
  // of another length, or one that cannot be mapped, is written through a descriptor of its own.
  static constexpr int kMaxHeldFiles = 1 << 20;
  static constexpr int kDefaultHeldFiles = 500;  // until the server sizes it
  void SetHeldFileLimit(int files) { heldLimit_ = std::clamp(files, 1, kMaxHeldFiles); }
  int HeldFileLimit() const { return heldLimit_; }
  int HeldFiles() const { return static_cast<int>(open_.size()); }
  int MappedMaps() const { return static_cast<int>(mapped_.size()); }

  // Starts a batch of packets: a unit folder of a held hour file ("<unit>") that was
  // moved, removed or made at its path since the last batch (as the data folder's watch tells,
  // or any folder when no watch could be set) is checked against its path at the first use of
  // one of its files. A folder moved away or replaced meanwhile lets its held files go, so
  // records follow the folder that stands at the path now.
  void BeginBatch();

  // The file's state. A file the store holds is checked through its descriptor (no path walk);
  // one removed, replaced or moved away meanwhile (itself or its folder) is let go and looked
  // up by its path again, and a file found by its path is held from then on. A packet map is
  // looked up by its path every time, and a whole one is mapped (see HeldFileLimit).
  bool Stat(const QString& relPath, struct stat* st);
  // The whole content of a file the store holds (see Stat); throws RunError when it cannot be read
  // or is not there (a read never makes a file). read, when given, gets the state of the file read.
  QByteArray Read(const QString& relPath, struct stat* read = nullptr);
  // An hour file with a torn record at its end (cut by hand at an odd length) is cut back to
  // its whole records before anything is written into it; the cut is logged through `note`.
  // image: the file's content as just read; read: its state then, which becomes the state of
  // the cut file. A file no longer the one read is left as it is.
  void CutTornTail(const QString& relPath, const QByteArray& image, struct stat* read);

  // Where repairs of files are logged (a line each).
  std::function<void(const QString&)> note;
  // Called before every write of a data file or the journal (a replacement's bytes go to its
  // temporary file): the seam where a test injects a crash, a torn write or a failure.
  std::function<void(const QString& relPath, qint64 offset, const QByteArray& bytes)> beforeWrite;

  static constexpr char kTempPrefix[] = ".tmp-";

 private:
  // Cached descriptor, created when missing (-1 instead when create is false). A held file that
  // lost its last link (removed or replaced by another program) is opened anew, so no write goes
  // to a file that is gone.
  int OpenFile(const QString& relPath, bool create = true);
  static bool IsMap(const QString& relPath) { return relPath.startsWith(QLatin1String("Log_")); }
  // A packet map's state by its path; a whole map is mapped from then on (a map replaced,
  // cut or removed since it was mapped is let go first).
  bool StatMap(const QString& relPath, struct stat* st);
  // Marks a mapped map in place. kCut: the map was cut since it was mapped (and is let go); the
  // write's seam (beforeWrite) was passed.
  enum class MapStore { kNotMapped, kStored, kCut };
  MapStore StoreInMap(const FileChange& change);
  void Unmap(const QString& relPath);
  // A descriptor of a file that is not held, for one write (the caller closes it); -1 for a
  // missing file when create is false.
  int OpenOnce(const QString& relPath, bool create);
  // The whole content of a file, as Read; false when there is no file at the path.
  bool ReadIfThere(const QString& relPath, QByteArray* content, struct stat* read = nullptr);
  void Hold(const QString& relPath, int fd, const struct stat& folder);
  // Opens a file of the data folder (creating its folder with O_CREAT when missing, also when
  // it vanishes again between the two) and records the identity of the folder it is in.
  // A shortage of descriptors lets held files go and tries again. -1 with errno on failure.
  // With folderFd, the folder's own descriptor (O_PATH) is handed back open, for *at calls
  // that must reach the same folder even when it is moved meanwhile.
  int OpenInFolder(const QString& relPath, int flags, struct stat* folder, int* folderFd = nullptr);
  // Closes the least recently used held file; false when none is held.
  bool LetGoLeastRecent();
  // Closes a held file chosen at random; one must be held.
  void LetGoAtRandom();
  // Makes room for one more held file: a past hour's file goes first, else one at random.
  void MakeRoom();
  // Whether a file about to be held is of an hour before the latest one held in its folder; the
  // file of a later hour makes the latest one past.
  bool IsPastHour(const QString& relPath);
  bool LeastRecentIsPast() const;
  struct Held {
    int fd = -1;
    std::list<QString>::iterator use;  // its place in byUse_
    size_t slot = 0;                   // its place in slots_
    bool past = false;                 // an hour file of its unit before the latest held one
  };
  using HeldMap = QHash<QString, Held>;
  void Touch(const HeldMap::iterator& file) { byUse_.splice(byUse_.end(), byUse_, file->use); }
  // Closes a held file and forgets it; the iterator after it.
  HeldMap::iterator LetGo(HeldMap::iterator file);
  // The folder of a held file still stands at its path (checked when the batch began with it in
  // doubt); when it does not, every held file in it is let go.
  bool FolderStands(const QString& folder);
  void LetGoFolder(const QString& folder);
  static QString FolderOf(const QString& relPath) { return relPath.left(relPath.indexOf(QLatin1Char('/'))); }
  void NoteTornTail(const QString& relPath, qint64 size) const;
  // The held descriptor still stands for the file at relPath; st gets its state.
  bool StillThere(const QString& relPath, int fd, struct stat* st);
  // The change's records merged into an hour file's content (cut to whole records and put in
  // order first).
  FileChange Merged(const FileChange& change, QByteArray image);
  // The file at the change's path is the one it was staged from (with an append's length).
  static bool IsBasis(const FileChange& change, const struct stat& st);
  // Nullopt while the file at the change's path is the one it was staged from; else the change
  // made anew for the hour's file as it stands now (see HourFileNow).
  std::optional<FileChange> Restaged(const FileChange& change);
  // The change's records merged into the hour file at path, read now (a file gone before the read
  // is looked for again); path empty: the hour has no file, and one is made at the change's path
  // with the records alone.
  FileChange MergedInto(const FileChange& change, QString path);
  // The hour file that holds relPath's hour now (looked up by path): relPath while a file is there, else the first
  // file of its folder in name order with the same UTC hour (renamed by hand), else empty.
  QString HourFileNow(const QString& relPath);
  // The records of a file gone from its path, written as the start of a new file.
  static FileChange AppendedAtStart(FileChange made);
  // A change whose write found its file changed: an append that went in after the file was cut
  // gets the file as staged, appended whole; a file replaced, renamed or removed gets the
  // records merged into the hour's file as it stands.
  FileChange Repaired(const FileChange& change);
  void OpenJournal();
  void CloseFile(const QString& relPath);
  // False when an append did not end where it was staged to (the file was cut meanwhile).
  bool Apply(const FileChange& change, bool replaying);
  static int OpenFlags(const QString& relPath);
  // Swaps the bytes in through a temporary file. With expected: only over that file (identity and
  // length); false, and the file at the path left as it is, when it is not there. made, when
  // given, gets the state of the new file.
  bool ReplaceFile(const QString& relPath, const QByteArray& bytes, const FileChange::Basis* expected = nullptr,
                   struct stat* made = nullptr);
  void Write(int fd, const QString& relPath, qint64 offset, const QByteArray& bytes);

  QString dataFolder_;
  int journalFd_ = -1;
  bool applied_ = true;  // every change of the journal's record is in its file (false until Recover ends)
  QString failedPath_;
  HeldMap open_;                  // relative path -> descriptor, kept between packets
  std::list<QString> byUse_;      // the held hour files, least recently used first
  struct Mapped {
    char* bytes = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
  };
  QHash<QString, Mapped> mapped_;  // packet maps by relative path
  std::vector<QString> slots_;    // the held paths in no order, for a choice at random
  std::minstd_rand pick_;
  int heldLimit_ = kDefaultHeldFiles;
  struct Folder {
    dev_t device = 0;
    ino_t inode = 0;
    quint64 checked = 0;  // the folderCheck_ its identity was last known in; 0: in doubt
    QString latestHour;   // the held hour file of the latest hour opened in it
  };
  QHash<QString, Folder> folders_;       // unit folder -> the folder its held files were opened in
  FolderWatch watch_;                    // on the data folder: which unit folders moved, went or came
  quint64 folderCheck_ = 1;              // moved on when every folder is in doubt
  bool unwatched_ = false;               // the watch missed changes: folders checked at use
  QSet<QString> rebased_;                // paths of the last Commit whose change was made anew
  QHash<QString, struct stat> written_;  // the last Commit's appends: their files' state after the write
};
