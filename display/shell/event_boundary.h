#pragma once
// Every handler that Qt's event loop calls (menu commands, frame buttons, timers, resizes) is a
// boundary: a run-time failure inside it is shown as "Error <number>: <description>" and the
// display goes on.
#include "message_sink.h"
#include "run_error.h"

template <typename Handler>
void AtEventBoundary(Handler&& handler) {
  try {
    handler();
  } catch (const RunError& e) {
    ShowMessage(QStringLiteral("Error ") + QString::number(e.Number()) + QStringLiteral(": ") + e.Description(),
                QStringLiteral("wandorel"));
  }
}
