/*
 * Carries a signal to the event loop through a pipe: the handler only writes a byte, and the
 * notifier on the read end runs the callback.
 */
#include "shutdown_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

int g_pipe[2] = {-1, -1};

void Handler(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}

}  // namespace

void OnShutdownSignal(std::function<void()> onSignal) {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
    char buffer[16];
    // Empties the pipe, so several signals waiting here lead to one call.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    onSignal();
  });
  // Handlers go in last, because they write to the pipe made above.
  struct sigaction action {};
  action.sa_handler = Handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
