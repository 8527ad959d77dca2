#include "shell/shutdown_on_signal.h"

#include <QApplication>
#include <QDialog>
#include <memory>

#include "message_sink.h"
#include "shell/form_main.h"
#include "shutdown_signals.h"

void CloseOnShutdownSignal(formMain& form) {
  OnShutdownSignal([&form] {
    SetMessageSink(std::make_shared<StderrMessageSink>());
    // A box that was waiting for an answer when the signal came: its caller goes on as after
    // Cancel, and the shutdown below finds no loop of its own left open.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isModal() && dialog->isVisible())
        dialog->reject();
    form.UnloadMain();
  });
}
