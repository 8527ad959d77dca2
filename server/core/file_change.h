#pragma once
// One change of a data file, as the journal records it and the store applies it. Paths are
// relative to the data folder ("<unit>/<hour file>", "Log_<unit>/Log").
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct FileChange {
  enum class Kind : uint8_t {
    kWriteAt = 0,  // overwrite bytes in place (a packet-map byte); the length stays
    kAppend = 1,   // the file is its first `offset` bytes followed by `bytes`
    kReplace = 2,  // the file's whole new content, swapped in by rename
  };
  Kind kind = Kind::kWriteAt;
  QString path;
  qint64 offset = 0;
  QByteArray bytes;
  // For an hour file's append: the file's whole content once appended, as staged. Not part
  // of the journal; it rebuilds a file cut by hand during the append.
  QByteArray whole;
  // For an hour file, neither part of the journal: the records the batch brings (an append's
  // bytes, or those inside a replacement's image), and the file the change was staged from (its
  // identity and length then; none for a file that was not there). When the file at the path is
  // no longer that file at the write (replaced, renamed, changed), the records are merged into
  // the hour's file as it stands instead.
  QByteArray records;
  struct Basis {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = -1;  // its modification time, when known: a file rewritten to the same length tells by it
    // A file in state st is the one staged from: the same file, not changed since when that is known
    // (the length is the caller's to compare: an append's file has grown by design).
    bool SameFile(const struct stat& st) const;
  };
  std::optional<Basis> basis;
};

using FileChanges = QList<FileChange>;

inline qint64 MtimeNs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

inline bool FileChange::Basis::SameFile(const struct stat& st) const {
  return st.st_dev == device && st.st_ino == inode && (mtimeNs < 0 || MtimeNs(st) == mtimeNs);
}
