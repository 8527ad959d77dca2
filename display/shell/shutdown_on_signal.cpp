/*
 * On a shutdown signal, calls EndUnattended before UnloadMain, whose messages then need no answer.
 */
#include "shell/shutdown_on_signal.h"

#include "shell/form_main.h"
#include "shutdown_signals.h"
#include "unattended_end.h"

void CloseOnShutdownSignal(formMain& form) {
  OnShutdownSignal([&form] {
    EndUnattended();
    form.UnloadMain();
  });
}
