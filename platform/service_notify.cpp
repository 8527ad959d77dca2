/*
 * Makes one attempt to send a datagram to a Unix socket, and gives the same false for a missing
 * address, an unusable one and a failed send.
 */
#include "service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtGlobal>
#include <cstring>

bool NotifyServiceManager(const QByteArray& state) {
  const QByteArray name = qgetenv("NOTIFY_SOCKET");
  // Removed before any check, so a second call finds no address and returns false.
  qunsetenv("NOTIFY_SOCKET");
  if (name.isEmpty() || (name[0] != '/' && name[0] != '@')) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<size_t>(name.size()) > sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
  if (name[0] == '@') address.sun_path[0] = '\0';
  // Counted from the name rather than up to a zero byte, because an abstract name begins with one.
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const ssize_t sent = ::sendto(fd, state.constData(), static_cast<size_t>(state.size()), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), length);
  ::close(fd);
  return sent == state.size();
}
