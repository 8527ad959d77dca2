// Timeline tips: a move over a strip names its unit at the bottom of the map for 10 seconds,
// frames the point under the mouse on the map and, on the data strip, moves the unit's pointer.
#include <QTimer>
#include <cmath>

#include "data/cursor/module1_cursor.h"
#include "data/module1_data.h"
#include "data/tables/module1_tables.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

constexpr int kTwips = 15;

// The last X and Index each strip handler dealt with: a pointer that has not moved does no
// further work.
struct LastMove {
  std::optional<float> x;
  int index = -1;
  bool Same(float X, int Index) const { return x && *x == X && index == Index; }
};
LastMove lastTimeMove, lastDataMove;

// (X - 1) rounded, then \ 15: the pixel column under a strip position in twips.
std::optional<int> Column(float X) {
  const double rounded = std::nearbyint(double(X) - 1);
  if (!std::isfinite(rounded) || std::fabs(rounded) > 1e9) return std::nullopt;
  return int(rounded) / kTwips;
}

}  // namespace

void formMain::picTime_MouseMove(int Index, int Button, int Shift, float X, float Y) {
  ShowTimelineInfo(Index, X);
  if (lastTimeMove.Same(X, Index)) return;
  lastTimeMove = {X, Index};
  TimelineMouse(0, Button, Shift, X, Y);
  const TimelineHitMapTable& map = Module1::TimelineHitMap;
  const std::optional<int> p = Column(X);
  if (!p || !map.Contains(1, Index, *p)) return;
  const int e = map.At(1, Index, *p);
  if (!map.Contains(3, Index, e)) return;
  Module1::ShowBox(Index, map.At(3, Index, e));
}

void formMain::picData_MouseMove(int Index, int Button, int Shift, float X, float Y) {
  ShowTimelineInfo(Index, X);
  if (lastDataMove.Same(X, Index)) return;
  lastDataMove = {X, Index};
  TimelineMouse(0, Button, Shift, X, Y);
  const TimelineHitMapTable& map = Module1::TimelineHitMap;
  const std::optional<int> column = Column(X);
  if (!column || map.Width() < 1 || !map.Contains(3, Index, 0)) return;
  const int p = std::clamp(*column, 0, map.Width() - 1);
  Module1::ShowBox(Index, map.At(3, Index, p));
  if (Index < int(Pointer.size()) && Pointer[size_t(Index)]) Pointer[size_t(Index)]->move(map.At(2, Index, p) - 4, 0);
}

void formMain::Form_MouseMove(int Button, int Shift, float X, float Y) {
  if (lblCaption)
    lblCaption->setText(QStringLiteral("X = ") + QString::number(X) + QStringLiteral(", Y = ") + QString::number(Y));
  picData_MouseMove(1, Button, Shift, X, Y);
}

void formMain::ShowTimelineInfo(int Index, float X) {
  if (Index < 1 || Index > Module1::MUCount || Index >= int(Module1::SlotCaptions.size())) return;
  const QString& caption = Module1::SlotCaptions[size_t(Index)];
  if (caption.isEmpty()) return;
  if (!frameTimelineInfo) MakeTimelineInteraction();
  if (!frameTimelineInfo) return;
  const int n = Index < int(Module1::MUMenuIndex.size()) ? Module1::MUMenuIndex[size_t(Index)] : 0;
  const QString description = caption.mid(15), id = caption.left(12);
  const QString unitName = QStringLiteral("Unit #") + QString::number(n);
  // Lines break with Qt's own line end in the label (CR LF in the text it stands for).
  const QString head = description == unitName ? QString() : QStringLiteral(" ") + unitName + QStringLiteral(" \n");
  const QString text = head + QStringLiteral(" ") + description + QStringLiteral(" \n ") + id + QStringLiteral(" ");
  // The same unit again: the label keeps its text and size (a new layout per move is costly).
  // A move onto another row measures the label only the first time that row's text is shown.
  if (lblTimelineInfo->text() != text) {
    lblTimelineInfo->setText(text);
    auto size = tipSizes_.constFind(text);
    if (size == tipSizes_.constEnd()) {
      if (tipSizes_.size() > 4096) tipSizes_.clear();
      size = tipSizes_.insert(text, lblTimelineInfo->sizeHint());
    }
    lblTimelineInfo->setGeometry(QRect(QPoint(0, 0), *size));
    frameTimelineInfo->resize(*size);
  }
  const double x = std::nearbyint(double(X));
  int left = (std::isfinite(x) && std::fabs(x) < 1e9 ? int(x) / kTwips : 0) - frameTimelineInfo->width() / 2;
  left = std::max(left, 0);
  left = std::min(left, width() - frameTimelineInfo->width());
  frameTimelineInfo->move(left, (WB ? WB->height() : 0) - frameTimelineInfo->height());
  frameTimelineInfo->show();
  frameTimelineInfo->raise();
  tmrTimelineInfo->start();
}

void formMain::tmrTimelineInfo_Timer() {
  tmrTimelineInfo->stop();
  frameTimelineInfo->hide();
}
