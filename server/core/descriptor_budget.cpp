/*
 * Works out how many data files can stay open, by taking the descriptors open now from the
 * process's soft limit, and builds the error thrown when too few remain.
 */
#include "descriptor_budget.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <limits>

namespace DescriptorBudget {

int Limit() {
  struct rlimit limit;
  // An unreadable or unlimited limit counts as the largest int, so in HeldFiles the cap maxHeld
  // then decides.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::numeric_limits<int>::max();
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<int>::max()));
}

int OpenNow() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return 0;
  int count = -1;  // the listing's own descriptor
  while (const dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(dir);
  return std::max(count, 0);
}

RunError TooFewFor(const QString& what) {
  return RunError(kErrPathFileAccess, QStringLiteral("Too many open files: the limit of %1 open files cannot hold %2 "
                                                     "and the data files; raise the limit of open files (ulimit -n)")
                                          .arg(Limit())
                                          .arg(what));
}

int HeldFiles(int maxHeld) {
  // With a limit of 1024 and 40 open, 984 are free and 968 may be held; with 10 free the result is
  // 1.
  const qint64 free = qint64(Limit()) - OpenNow();
  if (free < kLeastFree) throw TooFewFor(QStringLiteral("the sockets of the server"));
  return static_cast<int>(std::clamp<qint64>(free - kReserve, 1, maxHeld));
}

}  // namespace DescriptorBudget
