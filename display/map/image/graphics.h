#pragma once
// cGraphics: a drawing surface. The display only ever opens one on its main window and draws
// nothing with it, so CreateFromHdc keeps the window and records success.
//
// Not built (the display draws nothing through this class): CreateFromHWND, GetGraphicsContext,
// Clear, the DrawImage and DrawString members, GetDC, ReleaseDC, the transforms, the
// interpolation and text-rendering settings.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "map/image/gdip.h"

class cGraphics {
 public:
  std::shared_ptr<cGDIP> Gdip;

  // Status 2 without a window.
  int CreateFromHdc(QWidget* window);
  void Dispose() { window_ = nullptr; }
  int CurErr() const { return lastStatus_; }
  QWidget* Handle() const { return window_; }

 private:
  int SetStatus(int status);

  QPointer<QWidget> window_;
  int lastStatus_ = 0;
};
