// Where a window's frame goes on its screen's work area.
#include "screen_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, FramesAreShrunkAndMovedOntoTheWorkArea) {
  // The usable rows run from 24 up to 768, so a frame 200 high can start no lower than 568.
  const QRect area(0, 24, 1024, 744);  // a panel along the top
  struct Case {
    const char* name;
    QRect frame;
    QSize minimum;
    QRect fitted;
  } cases[] = {
      {"inside stays", {100, 100, 300, 200}, {0, 0}, {100, 100, 300, 200}},
      {"wider than the screen", {2, 30, 1300, 580}, {0, 0}, {0, 30, 1024, 580}},
      {"past the right and bottom edges", {900, 700, 300, 200}, {0, 0}, {724, 568, 300, 200}},
      {"above the panel and left of the screen", {-50, 0, 300, 200}, {0, 0}, {0, 24, 300, 200}},
      {"too large at its minimum keeps its title on the screen",
       {300, 300, 1300, 900},
       {1100, 800},
       {0, 24, 1100, 800}},
  };
  // In the last case the minimum beats the area, giving 1100 by 800. The latest start that fits
  // would be 1024 - 1100 = -76 across and 768 - 800 = -32 down, so the area's own corner (0, 24)
  // wins.
  for (const Case& c : cases) EXPECT_EQ(FitFrameOnScreen(c.frame, c.minimum, area), c.fitted) << c.name;
}

}  // namespace
