#pragma once
// For tests of event-driven code: a core application and a wait that runs its events.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace TestWait {

// The deadline for an event that is sure to come: far above what any machine takes, busy with
// other builds or running a sanitizer build, so a wait fails only when the event never comes.
// Checks that something stays away count events instead of trusting a short wait.
inline constexpr int kEventMs = 60000;

// One application object of the given kind for the whole test program.
template <class Application>
void EnsureApp() {
  static int argc = 1;
  static char name[] = "wandorel_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new Application(argc, argv);
}

inline void EnsureCoreApp() { EnsureApp<QCoreApplication>(); }

// Runs events until condition holds or timeoutMs passes; returns the condition.
inline bool Until(const std::function<bool()>& condition, int timeoutMs = kEventMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::usleep(500);
  }
  return true;
}

// Runs events for a while, for checks that something does not happen.
inline void Settle(int ms) {
  Until([] { return false; }, ms);
}

}  // namespace TestWait
