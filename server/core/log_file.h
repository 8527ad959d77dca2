#pragma once
// "LogFile.txt": one line per write, each ended by CR LF. Once it is longer than 65000 bytes
// it is moved to "LogFile_yymmdd-HhNnSs.txt" (local time, 24-hour clock) and the next line
// starts a new file. A second rotation within the same second gets "_2", "_3", ... before
// ".txt" instead of overwriting the first.
//
// The file stays open between lines (appends only) as long as it keeps its name; each text
// goes out in one write.
#include <sys/types.h>

#include <QString>
#include <functional>

#include "record_sinks.h"
#include "wall_time.h"

class LogFile : public LogWriter {
 public:
  static constexpr qint64 kRotateAbove = 65000;

  LogFile(QString path, std::function<WallTime()> localNow);
  ~LogFile() override;

  void WriteToLog(QString& text) override;
  void HoldLines() override { held_ = true; }
  void ReleaseLines() override;
  const QString& Path() const { return path_; }

 private:
  bool EnsureOpen();
  void Append(const QByteArray& bytes);
  void Flush();
  void Rotate();

  QString path_;
  std::function<WallTime()> localNow_;
  int fd_ = -1;
  dev_t device_ = 0;  // the file fd_ was opened on
  ino_t inode_ = 0;
  qint64 size_ = 0;
  bool held_ = false;
  QByteArray pending_;  // held lines, not yet written
};
