#pragma once
// Input boxes as real QInputDialogs, for programs with a desktop.
#include <memory>

#include "input_box.h"

class QInputDialog;

class WidgetInputBoxSink : public InputBoxSink {
 public:
  std::optional<QString> Ask(const InputBoxRequest& request) override;
};

// The box Ask shows for request, not yet shown.
std::unique_ptr<QInputDialog> MakeInputBox(const InputBoxRequest& request);

// Puts real input boxes in place of the cancelling default.
void UseWidgetInputBoxes();
