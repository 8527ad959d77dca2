/*
 * Stamps each mark with the seconds elapsed since the first trace line and hands it to a single
 * listener; faults also go to standard error.
 */
#include "shell/trace.h"

#include <QElapsedTimer>
#include <cstdio>

#include "shell/module1.h"
#include "shell/startup_rules.h"

namespace Module1 {

namespace {

// A function-local static is built on first use, so tracing works even during another file's
// static initialization.
std::function<void(const QString&)>& Listener() {
  static std::function<void(const QString&)> listener;
  return listener;
}

QString TraceLine(const QString& Text) {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return StartupRules::TraceText(clock.nsecsElapsed() / 1e9) + Text;
}

}  // namespace

void Trace(const QString& Text) {
  const QString line = TraceLine(Text);
  if (Listener()) Listener()(line);
}

void TraceFault(const QString& Text) {
  const QString line = TraceLine(Text);
  if (Listener()) Listener()(line);
  // Written whether or not a listener is set.
  std::fprintf(stderr, "wandorel: %s\n", qPrintable(line.trimmed()));
}

void SetTraceListener(std::function<void(const QString& line)> listener) { Listener() = std::move(listener); }

}  // namespace Module1
