#pragma once
#include <functional>

// Runs onSignal on the event loop (never inside the signal handler) when SIGTERM or SIGINT
// arrives. Call once, after the application object exists.
void OnShutdownSignal(std::function<void()> onSignal);
