/*
 * Collects inotify events for one folder and hands them over as a set of entry names, or as
 * "anything may have changed" when events were lost or the folder itself went. Take empties the
 * queue without blocking and sets the watch anew when needed.
 */
#include "folder_watch.h"

#include <limits.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace {

constexpr uint32_t kEntryEvents = IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_CREATE;
constexpr uint32_t kSelfEvents = IN_MOVE_SELF | IN_DELETE_SELF;

}  // namespace

FolderWatch::FolderWatch(QString folder) : folder_(std::move(folder)) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  Watch();
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::Watch() {
  if (fd_ < 0) return;
  // A folder that was moved keeps its watch under the new name, so that one is dropped before the
  // path is watched.
  if (watch_ >= 0) ::inotify_rm_watch(fd_, watch_);
  watch_ = ::inotify_add_watch(fd_, QFile::encodeName(folder_).constData(), kEntryEvents | kSelfEvents | IN_ONLYDIR);
}

FolderWatch::Changes FolderWatch::Take() {
  Changes changes;
  if (fd_ < 0) {
    changes.all = true;
    return changes;
  }
  // Not watched (the folder was missing, or itself moved or removed): watched anew at its path,
  // and whatever happened meanwhile went unseen.
  bool rewatch = watch_ < 0;
  alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EAGAIN: nothing more
    for (const char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        changes.all = true;
      } else if (event->wd != watch_) {
        // Removing a watch queues an IN_IGNORED for it; taken as current, it would cause another
        // rewatch at the next call.
        continue;  // a watch given up before
      } else if (event->mask & (kSelfEvents | IN_IGNORED)) {
        rewatch = true;
      } else if (event->len > 0) {
        changes.names.insert(QFile::decodeName(event->name));
      }
    }
  }
  if (rewatch) {
    Watch();
    changes.all = true;
  }
  return changes;
}
