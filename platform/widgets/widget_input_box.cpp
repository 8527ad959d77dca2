#include "widget_input_box.h"

#include <QInputDialog>

std::optional<QString> WidgetInputBoxSink::Ask(const InputBoxRequest& request) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(nullptr, request.title, request.prompt, QLineEdit::Normal, request.defaultText, &ok);
  if (!ok) return std::nullopt;
  return text;
}

void UseWidgetInputBoxes() { SetInputBoxSink(std::make_shared<WidgetInputBoxSink>()); }
