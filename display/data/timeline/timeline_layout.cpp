// The timeline's layout: one time strip and one data strip per slot inside frameTimeLine, all
// in twips (15 to a pixel), and the sizes of the row images the redraw paints.
#include <QTimer>
#include <algorithm>

#include "data/module1_data.h"
#include "data/timeline/timeline_strip.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {
constexpr int kTwips = 15;
}

QTimer* formMain::RedrawTimer() {
  if (!tmrRedraw) {
    tmrRedraw = new QTimer(this);
    tmrRedraw->setInterval(1000);
    connect(tmrRedraw, &QTimer::timeout, this, [this] { tmrRedraw_Timer(); });
  }
  return tmrRedraw;
}

void formMain::RequestTimelineRedraw() {
  if (!RedrawTimer()->isActive()) RedrawTimer()->start();
}

void formMain::Timeline_Resize() {
  Module1::Trace(QStringLiteral("Timeline_Resize begin..."));
  if (isMinimized() || !isVisible() || Module1::MUCount < 1 || !frameTimeLine) {
    TimelineLayoutOwed = Module1::MUCount >= 1 && frameTimeLine;
    Module1::Trace(QStringLiteral("...end Timeline_Resize"));
    return;
  }
  TimelineLayoutOwed = false;
  Module1::RowWidthTw = frameTimeLine->width() * kTwips - 300;
  const int h = frameTimeLine->height() * kTwips - 300;
  Module1::RowHeightTw = (h / Module1::MUCount - 60) / 2;
  Module1::RowHeightTw -= Module1::RowHeightTw % kTwips;
  Module1::RowW = Module1::RowWidthTw / kTwips;
  Module1::RowH = Module1::RowHeightTw / kTwips;
  // The part of the frame inside the window: with more units than rows that fit, the frame
  // reaches past the window's top, and only the rows in view are shown.
  const int viewTop = std::max(0, -frameTimeLine->y());
  const int viewBottom = std::min(frameTimeLine->height(), height() - frameTimeLine->y());
  for (int i = 1; i <= Module1::MUCount && i < static_cast<int>(picTime.size()); ++i) {
    TimelineStrip* time = picTime[static_cast<size_t>(i)];
    TimelineStrip* data = picData[static_cast<size_t>(i)];
    const int top = (i - 1) * 315 + 300;
    time->SetTwips(150, top - top % kTwips, std::max(Module1::RowWidthTw, 0), 150);
    data->SetTwips(time->LeftTw(), time->TopTw() + time->HeightTw() - kTwips, time->WidthTw(), time->HeightTw());
    for (TimelineStrip* strip : {time, data}) {
      strip->SetInView(strip->y() < viewBottom && strip->y() + strip->height() > viewTop);
      strip->Clear();
    }
  }
  HideScaleMarks();
  Module1::RowsResized = true;
  RequestTimelineRedraw();
  Module1::Trace(QStringLiteral("...end Timeline_Resize"));
}

void formMain::imgReload_Click() { Timeline_Resize(); }
