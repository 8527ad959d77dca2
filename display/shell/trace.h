#pragma once
// The display's trace. Module1::Trace (declared with the shared state) formats a mark with the
// elapsed time; a listener, when one is set, receives each line. The display keeps no log, so
// a fault that it passes over is also written to standard error, where a desktop session's
// journal keeps it.
#include <QString>
#include <functional>

namespace Module1 {

// A fault the display passes over and goes on (a failed step of a data batch, frames dropped by
// their hash): traced like a mark and written to standard error.
void TraceFault(const QString& Text);

// Receives every trace line ("  1.500 MapReload begin..."); nullptr for none (the default).
void SetTraceListener(std::function<void(const QString& line)> listener);

}  // namespace Module1
