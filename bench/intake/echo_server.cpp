/*
 * Binds a row of UDP sockets, then waits on them all in one thread and returns what arrives. It
 * ends by itself only when a socket can't be bound; otherwise the caller has to kill the process.
 */
#include "echo_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int RunEchoServer(int portBase, int count) {
  std::vector<pollfd> fds;
  for (int k = 0; k < count; ++k) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(portBase + k));
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      std::perror("echo bind");
      return 1;
    }
    fds.push_back({fd, POLLIN, 0});
  }
  std::vector<char> buffer(65536);
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    for (pollfd& p : fds) {
      if (!(p.revents & POLLIN)) continue;
      // One wake-up may stand for many datagrams, so the socket is read until it has none left. An
      // empty datagram gives 0 and is echoed too.
      for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            recvfrom(p.fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) break;
        sendto(p.fd, buffer.data(), static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
      }
    }
  }
}
