#pragma once
// HourFile: one file per unit and UTC hour in "<data>/<unit ID>/", named
//   YYMMDDhh-yymmddhh_<bias>   (UTC hour, "-", the same hour in local time, "_", BiasText)
// Only the UTC part up to the "-" identifies the file; the rest stays as first written.
// Content: 14-byte DPRecords back to back, no header, ascending by HourKey16 (bytes 2-3 of
// the record), at most one record per second.
//
// HourFiles stages the insertions of a batch of packets in memory and hands them over as file
// changes (one per file, however many packets of the batch went to it). Appending needs only
// the last stored second of a file: that is kept per file written, and trusted only while the
// file on disk has the size, modification time and inode it had after our last write (with the
// store, checked right before the batch's journal goes out; an operator may rewrite a file by hand; a file not known so
// is read whole once, and one out of time order is put in order and written whole, since a second sent again may stand
// anywhere in it). Otherwise the whole file is read only when a record goes back in time; and a unit folder is listed
// anew when its cached listing may no longer stand (an operator may put a file in place, or rename one to another local
// part or bias suffix): an hour always has one file, found by its UTC part. An existing file that cannot be read throws
// RunError. A file read with a torn record at its end is cut back to whole records through the store before anything is
// written into it.
#include <sys/stat.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dp_record.h"
#include "file_change.h"

class HourFiles {
 public:
  // logLine writes one log line at once (the "System Error #1" line).
  // With the store that writes the files, a file is checked through it (see DataStore::Stat).
  HourFiles(QString dataFolder, std::function<void(const QString&)> logLine, class DataStore* store = nullptr);

  // Starts a batch: nothing staged.
  void BeginBatch();
  // Starts a packet of unit (its ID as written in the unit list) within the batch: the first
  // record opens its file anew. A packet begun after Committed starts a batch of its own.
  void BeginPacket(const QString& unitId);
  // Takes back the insertions of the packet begun last (it failed half-way).
  void DropPacket();

  // Inserts a record with a valid time. localHour8 gives the local hour "yymmddhh" that names a
  // new file; biasText ends that name. True when stored, false for a duplicate second.
  bool Insert(const PackedTime& utc, const char* record, const std::function<QString()>& localHour8,
              const QString& biasText);

  // The batch's changes, one per file touched: an append when every new record went after
  // the old ones, else the whole new file.
  FileChanges TakeChanges();
  // After the changes are on disk: the staged images become the cached ones. With the store,
  // their files are checked through its open descriptors (no path lookup).
  void Committed();

  // The name of the unit's file for the UTC hour key "YYMMDDhh", or empty.
  QString ExistingName(const QString& unitId, const QString& hourKey);

 private:
  // Ascending HourKey16s of a file's last records (of all of them in a short file): a packet sent
  // again finds its seconds here without reading the file.
  static constexpr int kTailKeys = 40;
  using TailKeys = QVarLengthArray<uint16_t, kTailKeys>;
  static TailKeys LastKeys(TailKeys keys, const QByteArray& records);
  // A file's records as far as this batch needs them. While every new record goes after the
  // file's last one, only the new records are held (the order and duplicate checks need no
  // more than the last stored seconds); a record that goes back in time, unless it repeats one of
  // those seconds, brings the whole file in.
  struct Staged {
    QByteArray image;  // whole: the file's records and the new ones; else the new records only
    bool whole = false;
    QByteArray added;                        // while whole: the new records, in the order they came
    bool reordered = false;                  // read out of time order and put in order: written whole
    std::optional<FileChange::Basis> basis;  // the file as staged from; none while it is not there
    qsizetype originalSize = 0;
    qsizetype firstChange = 0;  // smallest byte offset that changed
    bool created = false;       // no file was there
    // Staged from the state our last write left (the store checks the file before the journal):
    // a record that goes back in time looks at the file first, which another program may have
    // put out of order or taken away since.
    bool unchecked = false;
    bool gone = false;  // found gone at that look
    TailKeys tail;      // the keys of the file's last records; while not whole
    qsizetype Size() const { return whole ? image.size() : originalSize + image.size(); }
  };
  // Reads the whole file into a staged file that held only its new records.
  void MakeWhole(const QString& relPath, Staged& file);
  // The file's whole records, in time order (reordered: they were not); basis gets the file read.
  QByteArray ReadWhole(const QString& relPath, std::optional<FileChange::Basis>* basis, bool* reordered);
  using HourNames = QHash<QString, QString>;  // UTC hour key "YYMMDDhh" -> file name
  HourNames& Names(const QString& unitId);
  // The relative path of the current unit's file for the hour, from the listing made anew when
  // it may no longer stand; empty when the hour has no file.
  // firstKey: the HourKey16 of the packet's first record for the hour; one after the last
  // second we wrote to the file needs no look at it.
  QString PathOf(const QString& hourKey, uint16_t firstKey);
  // Looks at a file staged unchecked: false, and the file made whole from what it holds now,
  // when it is no longer as our last write left it.
  bool StillAsWritten(const QString& relPath, Staged& file);
  Staged& Open(const QString& relPath);
  // The file's state, through the store when there is one; false when it is not there.
  bool StatFile(const QString& relPath, struct stat* st);
  // The state PathOf just found a listed file in, for the Open that follows it.
  struct Looked {
    QString relPath;  // empty: none
    struct stat st {};
    bool written = false;  // the state our last write left, not a look at the file
  };
  Looked looked_;

  QString dataFolder_;
  std::function<void(const QString&)> logLine_;
  DataStore* store_;
  // A unit folder's listing stands until the folder's modification time moves on (a file put
  // in place by hand); the files this store makes itself are entered as they are made.
  struct Listing {
    HourNames names;
    qint64 folderTime = -1;  // the folder's modification time when the listing was right
  };
  qint64 FolderTime(const QString& unitId) const;
  bool ListingHolds(const QString& unitId) const;  // no file can have come into the folder since
  QHash<QString, Listing> names_;                  // per unit
  QHash<uint32_t, QString> hourKeys_;              // the packed time of an hour -> "YYMMDDhh"
  // Per file written last by this store: its state after the write and its last record's key.
  // While the file on disk still has that state, a batch appends to it without reading it.
  struct Cached {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 device = 0, inode = 0;
    TailKeys tail;
    struct stat AsStat() const {
      struct stat st {};
      st.st_size = size;
      st.st_mtim = {static_cast<time_t>(mtimeNs / 1000000000), static_cast<long>(mtimeNs % 1000000000)};
      st.st_dev = device;
      st.st_ino = inode;
      return st;
    }
  };
  QHash<QString, Cached> cache_;  // relative path -> state
  // This batch's files. Node-based: a packet keeps a pointer to its file's entry while others are added.
  std::unordered_map<QString, Staged> staged_;
  QString unitId_;
  QString currentFile_;        // relative path of the file the previous record went to
  uint32_t currentHour_ = 0;   // PackedTime of that record's hour (minute and second 0)
  Staged* current_ = nullptr;  // its staged image
  uint16_t previousKey_ = 0;
  struct Undo {
    QString relPath;
    qsizetype at = 0;           // where a record went in; -1: the file was first staged by this packet
    qsizetype firstChange = 0;  // the file's firstChange before it
  };
  std::vector<Undo> undo_;  // the packet's insertions, oldest first
};
