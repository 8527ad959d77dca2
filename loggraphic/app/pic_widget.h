#pragma once
// The picture "Pic": shows the log drawing on black with a cross-hair pointer and reports
// pointer moves in twips.
#include <QWidget>
#include <functional>

class LogPicture;

class PicWidget : public QWidget {
 public:
  explicit PicWidget(QWidget* parent);

  void SetPicture(const LogPicture* picture);
  // (buttons, modifiers, X, Y) with X and Y in twips within the picture.
  std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, double, double)> onMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  const LogPicture* picture_ = nullptr;
};
