/*
 * Binds a datagram socket under a random abstract name and reads start reports from it. The owner
 * passes Name() to the child and then calls WaitReady repeatedly; a report, once seen, is
 * remembered. If any step of the setup fails, the object stays closed and WaitReady returns false
 * at once.
 */
#include "ready_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <cstring>

ReadyListener::ReadyListener() {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  const QByteArray name = "wandorel-service-" + QByteArray::number(::getpid()) + "-" +
                          QByteArray::number(QRandomGenerator::system()->generate64(), 16);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The first byte of sun_path stays zero, which makes the name abstract: no file to remove. The
  // length given to bind ends with the name, since trailing zeros would count as part of it.
  std::memcpy(address.sun_path + 1, name.constData(), static_cast<size_t>(name.size()));
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(name.size()))) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  name_ = "@" + QString::fromLatin1(name);
}

ReadyListener::~ReadyListener() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReadyListener::WaitReady(pid_t pid, int ms) {
  if (ready_ || fd_ < 0) return ready_;
  pollfd wait{fd_, POLLIN, 0};
  if (::poll(&wait, 1, ms) <= 0) return false;
  for (;;) {
    char data[4096];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec part{data, sizeof data};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    // The queue is empty, so other senders' datagrams have been dropped without ending the wait
    // early.
    if (size < 0) return ready_;
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_CREDENTIALS) continue;
    ucred sender;
    std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
    if (sender.pid != pid) continue;
    if (QByteArray(data, static_cast<qsizetype>(size)).split('\n').contains("READY=1")) ready_ = true;
  }
}
