#pragma once
// The data server's display link on a thread of its own, serving a data folder's hour files.
#include <QString>
#include <functional>

// Starts the link on ports portBase - 2 and - 1 of 127.0.0.1; returns once it listens. The
// returned function stops the thread.
std::function<void()> ServeHistory(const QString& dataFolder, int portBase);
