/*
 * Writes lines through a log with a fixed clock into a temporary folder, then reads the folder
 * back to check line bytes, rotated names and the restart after a removal.
 */
#include "log_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(LogFileTest, LinesEndInCrLfAndRotationsInOneSecondKeepEveryFile) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/LogFile.txt";
  bool valid = false;
  const WallTime now = WallTime::FromFields(2026, 12, 14, 21, 5, 9, &valid);
  LogFile log(path, [now] { return now; });
  QString text = QString::fromLatin1("first jos\xe9");
  log.WriteToLog(text);
  // The call empties the caller's string, so it needs a named variable, filled anew for each line.
  EXPECT_TRUE(text.isEmpty());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "first jos\xe9\r\n");  // one byte per character
  f.close();

  // Two rotations within the same second.
  for (int round = 0; round < 2; ++round) {
    QString big(static_cast<int>(LogFile::kRotateAbove), 'x');
    log.WriteToLog(big);
    EXPECT_FALSE(QFile::exists(path));
  }
  QString after = "after";
  log.WriteToLog(after);
  const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
  // Both rotations get the stamp 261214-210509, so the second takes _2 instead of overwriting the
  // first.
  EXPECT_EQ(files, (QStringList{"LogFile.txt", "LogFile_261214-210509.txt", "LogFile_261214-210509_2.txt"}));
  // 12 is the first line, 10 characters plus CR LF; the last 2 are the big line's own CR LF.
  EXPECT_EQ(QFileInfo(dir.path() + "/LogFile_261214-210509.txt").size(), 12 + LogFile::kRotateAbove + 2);
}

TEST(LogFileTest, ALogRemovedByTheOperatorStartsAgainWithTheNextLine) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/LogFile.txt";
  LogFile log(path, [] { return WallTime{}; });
  QString first = "first";
  log.WriteToLog(first);
  ASSERT_TRUE(QFile::remove(path));
  QString second = "second";
  log.WriteToLog(second);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A write into a still open handle of the removed file would leave nothing at this path.
  EXPECT_EQ(f.readAll(), "second\r\n");
}

}  // namespace
