/*
 * Remembers a window through a QPointer, which becomes null when the window is destroyed, and
 * records the status.
 */
#include "map/image/graphics.h"

int cGraphics::SetStatus(int status) {
  lastStatus_ = status;
  if (status != GdipStatus::Ok && Gdip) Gdip->Error(status, QStringLiteral("cGraphics"));
  return status;
}

int cGraphics::CreateFromHdc(QWidget* window) {
  if (!window) return SetStatus(GdipStatus::InvalidParameter);
  window_ = window;
  return SetStatus(GdipStatus::Ok);
}
