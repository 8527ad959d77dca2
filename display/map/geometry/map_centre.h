#pragma once
// The browser pixel under the map's centre: where the centre marker crosses, where the map page
// puts its centre, and what the frames, the highlight box and the box zoom measure from. The
// browser reaches 18 pixels beyond the window's right edge, so its visible part is 18 narrower.
#include <QPoint>
#include <QSize>
#include <cstdint>

inline QPoint MapCentrePixel(QSize browser) { return {(browser.width() - 18) / 2 + 1, browser.height() / 2}; }

// The 17 x 17 frames (time cursor, highlight box) are placed by a corner point 7 pixels in;
// their middle pixel is one right of and one below it. The corner point of a frame whose middle
// lies on the world point (x, y).
inline QPoint FrameAnchor(QSize browser, int64_t x, int64_t y, int64_t centreX, int64_t centreY,
                          int64_t unitsPerPixel) {
  const QPoint centre = MapCentrePixel(browser);
  return {int((x - centreX) / unitsPerPixel) + centre.x() - 1, int((y - centreY) / unitsPerPixel) + centre.y() - 1};
}
