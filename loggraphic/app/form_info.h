#pragma once
// "Form_Info": the small borderless hover window that repeats the pointer text beside the
// pointer. Hidden until the first pointer move over the picture.
#include <QWidget>
#include <functional>

class QLabel;

class Form_Info : public QWidget {
 public:
  explicit Form_Info(QWidget* owner);

  QLabel* Label_Info() const { return label_; }
  // Sets the caption of Label_Info; the window takes the label's size.
  void SetInfo(const QString& text);

  // A pointer move over the label, (buttons, modifiers, X, Y) in the label's own twips.
  std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, double, double)> onLabelMouseMove;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Label_Info_Change();
  QLabel* label_;
};
