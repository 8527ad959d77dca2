#pragma once
// The time-interval arithmetic of the hot keys on the pickers' values (naive local times).
#include <QDateTime>
#include <optional>

struct Interval {
  QDateTime start;
  QDateTime end;
};

// [ (steps -1), ] (+1), Ctrl+N (-N), Ctrl+Shift+N (+N): the interval moved by steps lengths.
Interval MoveInterval(const Interval& in, int steps);
// O: three times the interval around it; I: its middle third.
Interval ZoomOut(const Interval& in);
Interval ZoomIn(const Interval& in);
// X: the "On Startup" option's interval at local time now (1 since midnight, 2 since 3 AM,
// 3 the last 24 hours); nullopt for the options that keep the pickers as they are.
std::optional<Interval> StartupInterval(int option, const QDateTime& now);
