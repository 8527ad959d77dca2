/*
 * Sends a beep to the installed hook or, without one, to the terminal, skipping redirected error
 * output.
 */
#include "beeper.h"

#include <unistd.h>

#include <cstdio>

static std::function<void()>& BeepHook() {
  static std::function<void()> hook;
  return hook;
}

void SetBeepHook(std::function<void()> hook) { BeepHook() = std::move(hook); }

void Beep() {
  if (BeepHook()) {
    BeepHook()();
    return;
  }
  if (::isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}
