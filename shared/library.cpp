/*
 * Shared helpers for folders, number texts, checked arithmetic, byte decoding and ending the
 * program. The number helpers report bad input by throwing RunError, while creating folders and
 * deleting files show a message and then call FatalExit. That call returns when a hook is set, so
 * code behind it must cope with going on. The hook is the only state kept here.
 */
#include "library.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "folders.h"
#include "message_sink.h"
#include "run_error.h"

namespace Library {

QString GetSpecialFolder(int folder) {
  switch (folder) {
    // Each number matches with or without its high byte: 0x8023 and 0x23 give the same folder.
    case kCommonAppData:
    case kCommonAppData & 0xFF:
      return Folders::CommonAppData();
    case kLocalAppData:
    case kLocalAppData & 0xFF:
      return Folders::UserAppData();
    default:
      return {};
  }
}

static QString HexDigits(uint64_t value) { return QString::number(value, 16).toUpper(); }

QString HexPad(int32_t value, int width) {
  if (width < 0) throw RunError(kErrInvalidArgument);
  // The unsigned cast gives a negative value eight digits, so -1 at width 4 becomes "FFFF", while
  // 10 becomes "000A".
  const QString digits = HexDigits(uint32_t(value));
  if (digits.size() >= width) return digits.right(width);
  return digits.rightJustified(width, QLatin1Char('0'));
}

QString HexPadServer(int64_t value, int width) {
  if (width < 0) throw RunError(kErrInvalidArgument);
  // A negative value within 32 bits takes eight digits, so -1 fits width 8. One below that range,
  // such as -2147483649, takes sixteen.
  const bool fitsLong = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  const QString digits = fitsLong ? HexDigits(uint32_t(int32_t(value))) : HexDigits(uint64_t(value));
  if (digits.size() > width) throw RunError(kErrInvalidArgument);
  return digits.rightJustified(width, QLatin1Char('0'));
}

QString PadNumber(int32_t value, int width, bool spaceFill) {
  if (width < 0) throw RunError(kErrInvalidArgument);
  const QString digits = QString::number(value);
  if (digits.size() >= width) return digits.right(width);
  return digits.rightJustified(width, QLatin1Char(spaceFill ? ' ' : '0'));
}

void AddTo(int32_t& target, int32_t amount) {
  // Adding in 64 bits avoids signed overflow, which is undefined in C++, and target is assigned
  // only after the check.
  const int64_t sum = int64_t(target) + amount;
  if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
    throw RunError(kErrOverflow);
  target = int32_t(sum);
}

// Creates one folder. 0 when it is there as a folder afterwards, else the error number.
static int CreateOneFolder(const QString& path) {
  if (path.isEmpty()) return kErrPathNotFound;
  const QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0777) == 0) return 0;
  // Saved at once, because later calls may overwrite errno.
  const int err = errno;
  // mkdir is tried without asking first, so a folder made meanwhile by another process still
  // counts as success. A plain file of that name also gives EEXIST and is an error.
  if (err == EEXIST) return QFileInfo(path).isDir() ? 0 : kErrPathFileAccess;
  if (err == ENOENT || err == ENOTDIR) return kErrPathNotFound;
  return kErrPathFileAccess;
}

static QString ErrorText(const QString& prefix, int number) {
  return prefix + QString::number(number) + QStringLiteral(":\r\n") + RunError::DescriptionOf(number);
}

static void FailAndEnd(const QString& text, const QString& title, MsgIcon icon) {
  ShowMessage(text, title, MsgButtons::Ok, icon);
  FatalExit(1);
}

void MakeDir(const QString& path) {
  const int number = CreateOneFolder(path);
  if (number == 0) return;
  FailAndEnd(ErrorText(QStringLiteral("Error "), number), QCoreApplication::applicationName(), MsgIcon::None);
}

void MakeDirServer(const QString& path) {
  const int number = CreateOneFolder(path);
  if (number == 0 || number == kErrPathNotFound) return;
  FailAndEnd(ErrorText(QStringLiteral("MakeDir Error "), number), QStringLiteral("wandorel_server"), MsgIcon::Critical);
}

// "*" and "?" only; everything else matches itself.
static bool WildcardMatch(QStringView pattern, QStringView name) {
  // starP remembers the last "*" and starN the name position up to which it has taken characters.
  // On a mismatch that star takes one more and matching resumes behind it; earlier stars need no
  // second try. With "a*bc" and "abbc" the star first takes nothing, "c" then fails on the second
  // "b", so the star takes one "b" and the rest matches.
  qsizetype p = 0, n = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

void DeleteFiles(const QString& pattern) {
  const qsizetype slash = pattern.lastIndexOf(u'/');
  // Without a slash the current folder is meant. A slash at index 0 needs its own case, as left(0)
  // would be empty instead of the root.
  const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : pattern.left(slash));
  const QString namePattern = pattern.mid(slash + 1);
  QDir dir(folder);
  int failure = 0;
  // A missing folder holds nothing to delete.
  if (dir.exists()) {
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
      if (!WildcardMatch(namePattern, info.fileName())) continue;
      // A failed removal does not stop the loop: the other matches are still deleted, and one
      // message follows at the end.
      if (!QFile::remove(info.filePath())) failure = kErrPathFileAccess;
    }
  }
  if (failure != 0)
    FailAndEnd(ErrorText(QStringLiteral("Error "), failure), QCoreApplication::applicationName(), MsgIcon::None);
}

void Wait(int milliseconds) {
  // A negative number cast to unsigned would block for weeks.
  if (milliseconds > 0) QThread::msleep(unsigned(milliseconds));
}

int32_t Str2Long(QByteArrayView text, int pos, int count) {
  if (count < 0 || pos < 1) throw RunError(kErrInvalidArgument);
  if (count == 0) return 0;
  // The sum is taken in 64 bits so that a large pos and count cannot wrap around and pass the
  // test.
  if (int64_t(pos) + count - 1 > text.size()) throw RunError(kErrInvalidArgument);
  constexpr int64_t kFiveBytes = int64_t(1) << 40;
  int64_t value = 0;
  for (int i = 0; i < count; ++i) {
    value = value * 256 + uint8_t(text[pos - 1 + i]);
    // Testing in each round keeps value below 2^40 before the next multiplication, so 64 bits
    // suffice for any count. Leading zero bytes do no harm.
    if (value >= kFiveBytes) throw RunError(kErrOverflow);
  }
  // Bytes FF FF FF FE read as 4294967294, and taking off 4294967296 leaves -2.
  if (value > std::numeric_limits<int32_t>::max()) value -= int64_t(4294967296);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw RunError(kErrOverflow);
  return int32_t(value);
}

static FatalExitHook& CurrentExitHook() {
  // Created on first use, so a hook can be set even while other static objects are being
  // initialised.
  static FatalExitHook hook;
  return hook;
}

void SetFatalExitHook(FatalExitHook hook) { CurrentExitHook() = std::move(hook); }

void FatalExit(int exitCode) {
  if (CurrentExitHook()) {
    CurrentExitHook()(exitCode);
    return;
  }
  std::exit(exitCode);
}

}  // namespace Library
