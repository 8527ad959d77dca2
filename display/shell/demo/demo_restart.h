#pragma once
// What the demo-mode switch needs from outside: the single-instance guard (released before the
// new copy starts, taken back if it cannot start) and the launcher of the new copy, so tests
// replace them.
#include <QString>
#include <functional>

struct DemoRestart {
  // Starts program with no arguments in folder; above 32 on success, else 2 (missing),
  // 5 (not executable) or another small number.
  std::function<int(const QString& program, const QString& folder)> launch;
  std::function<void()> releaseGuard;
  std::function<void()> retakeGuard;
  // Ends the running copy; called once the menu's own event has returned.
  std::function<void()> unload;
};

// The hooks in force (defaults: QProcess::startDetached, no guard, closing the main window).
DemoRestart& DemoRestartHooks();
int LaunchDetached(const QString& program, const QString& folder);
// The text of a failed launch's result, as the message shows it after "Error: ".
QString LaunchErrorText(int result);
