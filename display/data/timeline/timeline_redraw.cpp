// The timeline redraw: each slot's points as red marks on its row image, the lookup tables of
// the mouse handlers and the time cursor, then the row images onto the strips.
//
// Nothing here reports a failure: a value that cannot be computed (a time that makes no date,
// an empty interval, a column outside the row) keeps its previous value and the redraw goes
// on, as the timeline has always behaved. Doubles are checked before any integer cast.
#include <QTimer>
#include <cmath>
#include <optional>

#include "data/map_updating.h"
#include "data/module1_data.h"
#include "data/packed_time.h"
#include "data/timeline/timeline_columns.h"
#include "data/timeline/timeline_strip.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

constexpr int kTwips = 15;

// Whole-number part (rounded down) of a finite double that fits 32 bits.
std::optional<int32_t> Floor32(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double f = std::floor(value);
  if (f < -2147483648.0 || f > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(f);
}

// Paints the w x h block at (left, top) of image, clipped to the image.
void FillBlock(QImage& image, int left, int top, int w, int h, QRgb color) {
  const int x0 = std::max(left, 0), x1 = std::min(left + w, image.width());
  const int y0 = std::max(top, 0), y1 = std::min(top + h, image.height());
  for (int y = y0; y < y1; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + x0, line + std::max(x0, x1), color);
  }
}

int64_t WallSeconds(const QDateTime& naive) { return WallTime::FromDateTime(naive).seconds; }

// Marks and hit-map entries of one slot.
void DrawSlot(int slot, const DataPointArray& points, QImage& row, bool hitMapSized,
              const TimelineColumns::Period& period, std::optional<int64_t>& lastTime) {
  const int rowW = Module1::RowW, rowH = Module1::RowH;
  const QRgb pink = Module1::PinkBrush.isValid() ? Module1::PinkBrush.rgb() : qRgb(255, 192, 192);
  const QRgb red = Module1::RedBrush.isValid() ? Module1::RedBrush.rgb() : qRgb(255, 0, 0);
  FillBlock(row, 0, 1, rowW, rowH, pink);
  const int n = points.UBound();
  if (n < 1) return;
  auto& cache = Module1::TimelineRowColumns;
  if (cache.size() <= static_cast<size_t>(slot)) cache.resize(static_cast<size_t>(slot) + 1);
  TimelineColumns& columns = cache[static_cast<size_t>(slot)];
  const std::span<const int32_t> xs = columns.Of(points, period);
  if (const std::optional<int64_t> newest = columns.NewestTime()) lastTime = newest;
  const float s = static_cast<float>(rowW) / static_cast<float>(n);
  const std::optional<int32_t> width = Floor32(s);
  TimelineHitMapTable& map = Module1::TimelineHitMap;
  int32_t marked = -1;  // the column marked last: a fleet's points share columns
  for (int j = 1; j <= n; ++j) {
    const int32_t x = xs[static_cast<size_t>(j)];
    const std::optional<int32_t> e = Floor32(static_cast<double>(j - 1) * s);
    if (hitMapSized && e) {
      if (map.Contains(1, slot, x)) map.Cell(1, slot, x) = *e;
      for (int64_t m = 0; width && m <= *width; ++m) {
        const int64_t c = int64_t{*e} + m;
        if (c < 0 || c >= map.Width()) continue;
        map.Cell(2, slot, static_cast<int>(c)) = x;
        map.Cell(3, slot, static_cast<int>(c)) = j;
      }
    }
    if (x != marked && x >= 0 && x < row.width()) {
      FillBlock(row, x, 1, 1, rowH, red);
      marked = x;
    }
  }
}

}  // namespace

void formMain::tmrRedraw_Timer() {
  Module1::Trace(QStringLiteral("tmrRedraw_Timer begin"));
  Timeline_Resize();
  RedrawTimer()->stop();
  const int count = Module1::MUCount;

  if (Module1::RowsResized) {
    Module1::RowsResized = false;
    Module1::RowDC.clear();
    if (count >= 1) {
      Module1::RowDC.resize(static_cast<size_t>(count) + 1);
      for (int i = 1; i <= count && i < static_cast<int>(picTime.size()); ++i) {
        const TimelineStrip* strip = picTime[static_cast<size_t>(i)];
        const int w = strip->WidthTw() / kTwips;
        const int h = strip->HeightTw() / kTwips;
        if (w > 0 && h > 0 && !strip->isHidden()) {  // a row out of view keeps no image
          QImage image(w, h, QImage::Format_RGB32);
          image.fill(Qt::black);
          Module1::RowDC[static_cast<size_t>(i)] = image;
        }
      }
    }
  }
  RemoveScaleMarks();

  if (count >= 1) {
    Module1::TimelineSteps.Build(Module1::DPs, count);
    bool hitMapSized = false;
    if (Module1::RowW >= 1) {
      Module1::TimelineHitMap.Size(count, Module1::RowW);
      hitMapSized = true;
    }
    const int64_t start = WallSeconds(Module1::StartDate);
    const TimelineColumns::Period period{start, WallSeconds(Module1::EndDate) - start, Module1::RowW};
    std::optional<int64_t> lastTime;
    for (int i = 1; i <= count && i < static_cast<int>(Module1::DPs.size()); ++i) {
      QImage scratch;
      QImage& row = i < static_cast<int>(Module1::RowDC.size()) ? Module1::RowDC[static_cast<size_t>(i)] : scratch;
      DrawSlot(i, Module1::DPs[static_cast<size_t>(i)], row, hitMapSized, period, lastTime);
    }
    if (lastTime) Module1::TimelineStart = Module1::ToNaiveDateTime(WallTime{*lastTime});

    TimelineScalePass();

    for (int i = 1; i <= count && i < static_cast<int>(picTime.size()); ++i) {
      TimelineStrip* time = picTime[static_cast<size_t>(i)];
      TimelineStrip* data = picData[static_cast<size_t>(i)];
      picTime_Paint(i);
      const int w = time->WidthTw() - kTwips, h = time->HeightTw() - kTwips;
      const QColor black(Qt::black), grey(0x77, 0x77, 0x77);
      time->Line(0, 0, w, 0, black);
      time->Line(0, h, w, h, grey);
      data->Line(0, h, w, h, black);
      time->Line(0, 0, 0, h, black);
      data->Line(0, 0, 0, h, black);
      time->Line(w, 0, w, h, black);
      data->Line(w, 0, w, h, black);
    }
  }

  if (formMapUpdating::StatusText() == QLatin1String("Fitting Data Points")) {
    formMapUpdating::SetStatusText(QStringLiteral("Done"));
    formMapUpdating::Hide();
    Module1::Trace(QStringLiteral("hiding formMapUpdating"));
  }
  Module1::Trace(QStringLiteral("...end tmrRedraw_Timer"));
}

void formMain::picTime_Paint(int Index) {
  if (Index < 1 || Index >= static_cast<int>(Module1::RowDC.size()) || Index >= static_cast<int>(picTime.size()))
    return;
  picTime[static_cast<size_t>(Index)]->CopyBlock(Module1::RowDC[static_cast<size_t>(Index)], Module1::RowW,
                                                 Module1::RowH);
}
