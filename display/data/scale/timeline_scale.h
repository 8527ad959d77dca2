#pragma once
// The timeline's time scale: which calendar level gives the ticks (the finest whose ticks lie
// more than 4 pixels apart), where the ticks lie, how tall each is (taller for coarser
// boundaries) and which ticks carry a label, with its text and style. A pure function of the
// displayed interval and the row width; the redraw paints the ticks into every time strip and
// places the labels above the first.
//
// Dates are naive local wall-clock values (QDateTime in Qt::UTC holding local fields), so
// calendar steps never meet a daylight change.
#include <QColor>
#include <QDateTime>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

struct ScaleTick {
  int x = 0;       // pixel column in the row image
  int height = 0;  // pixels from the row's top
};

struct ScaleLabel {
  int left = 0;  // twips inside the timeline frame (label width 855, text centred on the tick)
  QString caption;
  int pointSize = 8;
  bool bold = false;
  std::optional<QColor> color;  // none: the label keeps the colour it had
};

struct TimelineScale {
  int lFine = 0;    // 0: no level fits, nothing is drawn
  int lCoarse = 0;  // 0: the interval is longer than a year, nothing is drawn
  std::vector<ScaleTick> ticks;
  std::map<int, ScaleLabel> labels;  // by element of the label array (element x for column x)
  QDateTime timelineStart;           // the first tick boundary after the interval
};

inline constexpr int kScaleLabelWidthTwips = 855;

// The scale of the interval start..end over a row of rowWidth pixels.
TimelineScale ComputeTimelineScale(const QDateTime& start, const QDateTime& end, int rowWidth);

// When minus the boundary of level (1..12) at or before it, in days; parts holds year, month,
// day, hour, minute and second of When at 1..6. For another level: When itself as a day number
// (days since 1899-12-30).
double TimelineTickStart(const QDateTime& when, int level, const std::array<int16_t, 7>& parts);

class QImage;
// Paints the ticks black into one row image (what lies outside the image is left out).
void PaintScaleTicks(QImage& row, const TimelineScale& scale);
