// The redraw's scale pass: ticks into every row image, labels above the first strip.
#include <QLabel>
#include <algorithm>

#include "data/module1_data.h"
#include "data/scale/timeline_scale.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/text_room.h"

namespace {
constexpr int kTwips = 15;
constexpr int kLabelHeightTwips = 255;

// A label centred on its tick, as wide as its text needs, and moved inward where the tick is so
// near an edge of the timeline that the frame would cut the text off.
void PlaceScaleLabel(QLabel& label, int designLeft, int frameWidth) {
  const int designWidth = kScaleLabelWidthTwips / kTwips;
  const int textWidth = TextRoom::LabelWidth(label);
  const int width = std::max(designWidth, textWidth);
  const int centre = designLeft + designWidth / 2;
  int left = centre - width / 2;
  // Only the text must stay inside; the label's empty sides may lie beyond the frame.
  const int textLeft = centre - textWidth / 2;
  if (textLeft < 0) left -= textLeft;
  if (textLeft + textWidth > frameWidth) left -= textLeft + textWidth - frameWidth;
  label.setGeometry(left, 0, width, kLabelHeightTwips / kTwips);
}
}  // namespace

QLabel* formMain::ScaleMarkElement(int x) {
  auto found = ScaleMark.find(x);
  if (found != ScaleMark.end()) return found->second;
  if (!frameTimeLine) return nullptr;
  auto* label = new QLabel(frameTimeLine);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->resize(kScaleLabelWidthTwips / kTwips, kLabelHeightTwips / kTwips);
  if (x != 0) {
    // A new element starts with the template's settings.
    QLabel* model = ScaleMarkElement(0);
    label->setFont(model->font());
    label->setPalette(model->palette());
  }
  label->hide();
  ScaleMark[x] = label;
  return label;
}

void formMain::HideScaleMarks() {
  for (auto& [x, label] : ScaleMark) label->hide();
}

void formMain::RemoveScaleMarks() {
  for (auto it = ScaleMark.begin(); it != ScaleMark.end();) {
    if (it->first == 0) {
      ++it;
      continue;
    }
    delete it->second;
    it = ScaleMark.erase(it);
  }
}

void formMain::TimelineScalePass() {
  if (Module1::MUCount < 1) return;
  const TimelineScale scale = ComputeTimelineScale(Module1::StartDate, Module1::EndDate, Module1::RowW);
  for (int i = 1; i <= Module1::MUCount && i < int(Module1::RowDC.size()); ++i)
    if (!Module1::RowDC[size_t(i)].isNull()) PaintScaleTicks(Module1::RowDC[size_t(i)], scale);
  for (const auto& [x, mark] : scale.labels) {
    QLabel* label = ScaleMarkElement(x);
    if (!label) break;
    label->setText(mark.caption);
    QFont font = label->font();
    font.setPointSize(mark.pointSize);
    font.setBold(mark.bold);
    label->setFont(font);
    PlaceScaleLabel(*label, mark.left / kTwips, frameTimeLine->width());
    if (mark.color) {
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, *mark.color);
      label->setPalette(palette);
    }
    label->show();
  }
  if (scale.timelineStart.isValid()) Module1::TimelineStart = scale.timelineStart;
}
