#pragma once
// Where the box zoom reads the keyboard and the pointer: the real desktop's Shift key and
// pointer position, or a test's.
#include <QPoint>
#include <functional>

struct PointerSource {
  std::function<bool()> shiftDown;
  std::function<QPoint()> globalPos;  // screen pixels
};

// The source in force; tests replace it.
PointerSource& BoxZoomPointer();
