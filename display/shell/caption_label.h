#pragma once
// The caption label lblCaption: every change of its text reaches formMain::lblCaption_Change,
// whoever writes it.
#include <QLabel>
#include <functional>

class CaptionLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void setText(const QString& text) {
    if (text == QLabel::text()) return;
    QLabel::setText(text);
    adjustSize();
    if (onChange) onChange();
  }
  std::function<void()> onChange;
};
