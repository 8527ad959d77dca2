#pragma once
// One run of the service wrapper: started by path and argument list (never through a shell), so
// a program folder with blanks runs the right program; polled every 100 ms while the window's
// events run; the wait ends early when the display closes, without ending the wrapper.
#include <QString>
#include <QStringList>
#include <functional>

struct WrapperRunResult {
  int count = 0;      // polling rounds
  qint64 pid = 0;     // "hProcess"
  int exitCode = -1;  // 128 + signal when killed, -1 when it did not start or still runs
  bool started = false;
  bool finished = false;
  QString startError;  // why it did not start
};

// Runs program with arguments; between polls runs events and stops waiting once stop() holds.
WrapperRunResult RunWrapper(const QString& program, const QStringList& arguments, const std::function<bool()>& stop);
