#include "log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <utility>

LogFile::LogFile(QString path, std::function<WallTime()> localNow)
    : path_(std::move(path)), localNow_(std::move(localNow)) {}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LogFile::EnsureOpen() {
  const QByteArray path = QFile::encodeName(path_);
  struct stat st;
  if (fd_ >= 0) {
    // Still the file of that name? An operator may have removed or moved it meanwhile: the
    // next line then starts a new "LogFile.txt" instead of going nowhere.
    if (::stat(path.constData(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) return true;
    ::close(fd_);
    fd_ = -1;
  }
  fd_ = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  if (::fstat(fd_, &st) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = st.st_size;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return true;
}

void LogFile::WriteToLog(QString& text) {
  QByteArray bytes = text.toLatin1();  // one byte per character, as the settings hold the texts
  bytes += "\r\n";
  text.clear();
  if (!held_) {
    Append(bytes);
    return;
  }
  // Held: the line waits, unless it is the one after which the file rotates.
  if (pending_.isEmpty() && !EnsureOpen()) return;  // the log is a trace: a failed write is dropped
  pending_ += bytes;
  if (size_ + pending_.size() > kRotateAbove) Flush();
}

void LogFile::ReleaseLines() {
  held_ = false;
  Flush();
}

void LogFile::Flush() {
  if (pending_.isEmpty()) return;
  const QByteArray bytes = std::exchange(pending_, QByteArray());
  Append(bytes);
}

void LogFile::Append(const QByteArray& bytes) {
  if (!EnsureOpen()) return;  // the log is a trace: a failed write is dropped
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= n;
    size_ += n;
  }
  if (size_ > kRotateAbove) Rotate();
}

void LogFile::Rotate() {
  const WallTime now = localNow_();
  QString stamp;
  const auto two = [](int v) { return QStringLiteral("%1").arg(((v % 100) + 100) % 100, 2, 10, QLatin1Char('0')); };
  stamp = two(now.Year()) + two(now.Month()) + two(now.Day()) + QLatin1Char('-') + two(now.Hour()) + two(now.Minute()) +
          two(now.Second());
  const QString base = path_.left(path_.size() - 4) + QLatin1Char('_') + stamp;
  const QByteArray from = QFile::encodeName(path_);
  for (int n = 1; n < 1000; ++n) {
    const QString target = base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".txt");
    // link() never replaces an existing file: that is what keeps two rotations apart.
    if (::link(from.constData(), QFile::encodeName(target).constData()) == 0) {
      ::unlink(from.constData());
      ::close(fd_);
      fd_ = -1;
      return;
    }
    if (errno != EEXIST) return;  // left in place; tried again after the next line
  }
}
