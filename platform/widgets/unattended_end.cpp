/*
 * Redirects later messages and questions first, then closes the visible modal dialogs among the
 * top-level windows.
 */
#include "unattended_end.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <memory>

#include "input_box.h"
#include "message_sink.h"

void EndUnattended() {
  // Switched before the loop, so that recording a box's text there does not open another box.
  SetMessageSink(std::make_shared<StderrMessageSink>());
  SetInputBoxSink(nullptr);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog || !dialog->isModal() || !dialog->isVisible()) continue;
    // A message nobody read stays on record.
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
      Messages().Show({box->text(), box->windowTitle(), MsgButtons::Ok, MsgIcon::None});
    dialog->reject();
  }
}
