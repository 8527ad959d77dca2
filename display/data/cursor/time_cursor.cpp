// The time cursor: the mouse's x across the window picks one step of the merged point times;
// every slot's newest point at or before it is framed on the map with an info box beside it,
// and the slot's pointer and the red marker line move to its time on the timeline.
#include <QHash>
#include <QRandomGenerator>
#include <cmath>

#include "data/cursor/module1_cursor.h"
#include "data/module1_data.h"
#include "data/packed_time.h"
#include "data/timeline/timeline_strip.h"
#include "data/unit_menus.h"
#include "map/geometry/map_centre.h"
#include "map/module1_map.h"
#include "run_error.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

namespace {

constexpr int kTwips = 15;
constexpr double kMphPerSpeedUnit = 0.345233535;
constexpr double kKmPerMile = 1.609344;

int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

QWidget* Bar(QWidget* parent, int w, int h, QColor color) {
  auto* bar = new QWidget(parent);
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, color);
  bar->setPalette(palette);
  bar->resize(w, h);
  bar->hide();
  return bar;
}

// The info box's four lines: slot and description, time of day, speed, distance so far.
std::optional<QString> InfoText(int slot, const DataPoint& point, double distance) {
  QString timeOfDay;
  try {
    QDateTime local;
    timeOfDay = Module1::PackedToText(point.time, true, local);
  } catch (const RunError&) {
    return std::nullopt;
  }
  const QString& caption = slot < int(Module1::SlotCaptions.size()) ? Module1::SlotCaptions[size_t(slot)] : QString();
  double speed = (point.speedHeading & 511) * kMphPerSpeedUnit;
  const bool metric = Module1::UOM != 0;
  if (metric) speed *= kKmPerMile, distance *= kKmPerMile;
  // Qt's own line break stands for CR LF in the box.
  return QString::number(slot) + QStringLiteral(": ") + caption.mid(15) + '\n' + timeOfDay + '\n' +
         QString::number(speed, 'f', 1) + (metric ? " kph" : " mph") + '\n' + QString::number(distance, 'f', 2) +
         (metric ? " km" : " mi");
}

// The measuring label's size for a text. Texts that differ only in their digits measure the
// same (digits share one width), so one layout serves every move of the cursor.
QSize MeasuredSize(QLabel* measure, const QString& text) {
  static QHash<QString, QSize> sizes;
  QString key = text;
  for (QChar& c : key)
    if (c.isDigit()) c = QLatin1Char('0');
  key += QString::number(measure->font().pointSizeF());
  auto found = sizes.constFind(key);
  if (found != sizes.constEnd()) return *found;
  measure->setText(text);
  measure->adjustSize();
  if (sizes.size() > 4096) sizes.clear();
  return *sizes.insert(key, measure->size());
}

}  // namespace

void formMain::RebuildCursorControls() {
  MakeTimelineInteraction();
  TimeCursorX.reset();
  for (size_t s = 1; s < HF1.size(); ++s) {
    delete HF1[s];
    delete HF2[s];
    delete VF1[s];
    delete VF2[s];
    delete lblDP_Info[s];
    delete txtDP_Info[s];
  }
  // A slot's controls are made when its point is first shown: thousands of hidden children
  // would slow every repaint of the window.
  const size_t size = size_t(std::max(Module1::MUCount, 0)) + 1;
  HF1.assign(size, nullptr), HF2.assign(size, nullptr), VF1.assign(size, nullptr), VF2.assign(size, nullptr);
  lblDP_Info.assign(size, nullptr), txtDP_Info.assign(size, nullptr);
  Module1::SlotCaptions.assign(1, QString());
  const std::vector<UnitMenuEntry> units = UnitMenus().entries ? UnitMenus().entries() : std::vector<UnitMenuEntry>{};
  for (int s = 1; s <= Module1::MUCount; ++s) {
    const int place = s < int(Module1::MUMenuIndex.size()) ? Module1::MUMenuIndex[size_t(s)] : 0;
    Module1::SlotCaptions.push_back(place >= 1 && place <= int(units.size()) ? units[size_t(place - 1)].caption
                                                                             : QString());
  }
}

void formMain::MakeCursorControls(int s) {
  if (HF1[size_t(s)]) return;
  const QColor color = Module1::ToQColor(Module1::UnitColors[size_t(s % 4)]);
  HF1[size_t(s)] = Bar(this, 17, 3, color);
  HF2[size_t(s)] = Bar(this, 17, 3, color);
  VF1[size_t(s)] = Bar(this, 3, 17, color);
  VF2[size_t(s)] = Bar(this, 3, 17, color);
  auto* measure = new QLabel(this);
  measure->setTextFormat(Qt::PlainText);
  measure->hide();
  lblDP_Info[size_t(s)] = measure;
  auto* box = new QLabel(this);
  box->setTextFormat(Qt::PlainText);
  box->setFrameShape(QFrame::Box);
  box->setAutoFillBackground(true);
  box->setMargin(2);
  box->hide();
  txtDP_Info[size_t(s)] = box;
  WatchTimelineMouse(box);
}

void formMain::TimeCursorTrack(int16_t X) {
  TimeCursorFlag = !TimeCursorFlag;
  if (TimeCursorFlag) Module1::ShowTimeCursor(X);
}

void formMain::TimeCursorFromPage(float X, float) {
  if (std::isfinite(X) && std::fabs(X) < 32768) Module1::ShowTimeCursor(int16_t(std::nearbyint(X)));
}

void formMain::PageClick() {}

namespace Module1 {

std::optional<int> TimeCursorStep(int X, int W, int L) {
  if (W == 40) return std::nullopt;
  const double c = std::nearbyint(L - double(L) * (X - 20) / (W - 40));
  if (L == 0) return 0;
  return int(std::clamp(c, 1.0, double(L)));
}

void ShowTimeCursor(int16_t X) {
  formMain* main = MainForm();
  if (Closing || !main || MUCount < 1 || int(main->HF1.size()) != MUCount + 1) return;
  const std::optional<int> step = TimeCursorStep(X, main->width(), TimelineDPSteps());
  if (!step) return;
  main->TimeCursorX = X;
  QWidget* marker = main->Shape_TimeMarker;
  if (!marker) return;
  marker->hide();
  int markerLeftTw = 0;
  const bool tracking = TrackingDataChecked ? TrackingDataChecked() : Mnu().mnuViewTrackingData.Checked();
  if (!tracking) {
    for (int s = 1; s <= MUCount; ++s)
      for (QWidget* w : {main->HF1[size_t(s)], main->HF2[size_t(s)], main->VF1[size_t(s)], main->VF2[size_t(s)],
                         static_cast<QWidget*>(main->txtDP_Info[size_t(s)])})
        if (w) w->hide();
  } else {
    const QSize browser = main->WB ? main->WB->size() : QSize(0, 0);
    const double span = double(StartDate.secsTo(EndDate));
    for (int s = 1; s <= MUCount && s < int(DPs.size()); ++s) {
      const DataPointArray& points = DPs[size_t(s)];
      const int i = TimelineDPIndex(s, *step);
      if (i < 1 || i > points.UBound()) continue;
      const DataPoint& point = points[i];
      if (UnitsPerPixel != 0) {
        const QPoint anchor = FrameAnchor(browser, point.x, point.y, CenterX, CenterY, UnitsPerPixel);
        const int px = anchor.x(), py = anchor.y();
        const QPoint places[4] = {{px - 7, py - 7}, {px - 7, py + 7}, {px - 7, py - 7}, {px + 7, py - 7}};
        main->MakeCursorControls(s);
        QWidget* bars[4] = {main->HF1[size_t(s)], main->HF2[size_t(s)], main->VF1[size_t(s)], main->VF2[size_t(s)]};
        for (int k = 0; k < 4; ++k) {
          bars[k]->move(places[k]);
          bars[k]->show();
        }
        const double distance = i < int(CumDist[size_t(s)].size()) ? CumDist[size_t(s)][size_t(i)] : 0.0;
        if (const std::optional<QString> text = InfoText(s, point, distance)) {
          QLabel* box = main->txtDP_Info[size_t(s)];
          const QSize size = MeasuredSize(main->lblDP_Info[size_t(s)], *text);
          box->setText(*text);
          box->setGeometry(px + 12, py + 12, size.width() + 6, size.height() + 2);
          box->show();
        }
      }
      // The pointer is centred on the point's local time in the slot's row.
      const std::optional<WallTime> local = PackedToLocal(point.time);
      if (!local || span == 0 || s >= int(main->Pointer.size()) || !main->Pointer[size_t(s)]) continue;
      const double offset = double(StartDate.secsTo(ToNaiveDateTime(*local))) / span * RowW * kTwips;
      if (!std::isfinite(offset) || std::fabs(offset) > 1e9) continue;
      QLabel* pointer = main->Pointer[size_t(s)];
      const int leftTw = int(std::floor(offset)) - pointer->width() * kTwips / 2;
      pointer->move(FloorDiv(leftTw, kTwips), pointer->y());
      markerLeftTw = std::max(markerLeftTw, leftTw);
    }
    const int front = int(QRandomGenerator::global()->bounded(MUCount)) + 1;
    if (QLabel* box = main->txtDP_Info[size_t(front)]) box->raise();
    marker->show();
  }
  const int rowLeftTw = main->picTime.size() > 1 && main->picTime[1] ? main->picTime[1]->LeftTw() : 0;
  const int pointerTw = main->Pointer.size() > 1 && main->Pointer[1] ? main->Pointer[1]->width() * kTwips : 0;
  marker->move(FloorDiv(rowLeftTw + markerLeftTw + pointerTw / 2, kTwips), 0);
  // One repaint for the whole move, not one per slot.
  main->update();
}

void FollowTimeCursor() {
  if (formMain* main = MainForm(); main && main->TimeCursorX) ShowTimeCursor(*main->TimeCursorX);
}

}  // namespace Module1
