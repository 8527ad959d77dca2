#include "widget_input_box.h"

#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>

namespace {
// A long prompt wraps at about the width of a message box's text.
constexpr int kPromptWidthInAverageCharacters = 60;
}  // namespace

std::unique_ptr<QInputDialog> MakeInputBox(const InputBoxRequest& request) {
  auto box = std::make_unique<QInputDialog>();
  box->setInputMode(QInputDialog::TextInput);
  box->setWindowTitle(request.title);
  box->setLabelText(request.prompt);
  box->setTextValue(request.defaultText);
  // The dialog's own label does not wrap: a prompt of several sentences would make one line
  // wider than the screen.
  for (QLabel* label : box->findChildren<QLabel*>()) {
    label->setWordWrap(true);
    const int width = QFontMetrics(label->font()).averageCharWidth() * kPromptWidthInAverageCharacters;
    label->setMinimumWidth(std::min(width, QFontMetrics(label->font()).horizontalAdvance(request.prompt)));
  }
  return box;
}

std::optional<QString> WidgetInputBoxSink::Ask(const InputBoxRequest& request) {
  const std::unique_ptr<QInputDialog> box = MakeInputBox(request);
  if (box->exec() != QDialog::Accepted) return std::nullopt;
  return box->textValue();
}

void UseWidgetInputBoxes() { SetInputBoxSink(std::make_shared<WidgetInputBoxSink>()); }
