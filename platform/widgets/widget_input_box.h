#pragma once
// Input boxes as real QInputDialogs, for programs with a desktop.
#include "input_box.h"

class WidgetInputBoxSink : public InputBoxSink {
 public:
  std::optional<QString> Ask(const InputBoxRequest& request) override;
};

// Puts real input boxes in place of the cancelling default.
void UseWidgetInputBoxes();
