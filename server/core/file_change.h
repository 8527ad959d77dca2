#pragma once
// One change of a data file, as the journal records it and the store applies it. Paths are
// relative to the data folder ("<unit>/<hour file>", "Log_<unit>/Log").
#include <QByteArray>
#include <QList>
#include <QString>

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
};

using FileChanges = QList<FileChange>;
