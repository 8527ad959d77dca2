// The highlight box: four black bars that frame one data point on the map for a second.
#include <QTimer>

#include "data/module1_data.h"
#include "data/tables/form_closest_dp.h"
#include "data/tables/module1_tables.h"
#include "map/geometry/map_centre.h"
#include "map/module1_map.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {
constexpr int kBoxPeriodMs = 1000;
}

void formMain::MakeHighlightBox() {
  if (H1) return;
  auto bar = [this](int w, int h) {
    auto* b = new QWidget(this);
    b->setAutoFillBackground(true);
    QPalette palette = b->palette();
    palette.setColor(QPalette::Window, Qt::black);
    b->setPalette(palette);
    b->resize(w, h);
    b->hide();
    return b;
  };
  H1 = bar(17, 3);
  H2 = bar(17, 3);
  V1 = bar(3, 17);
  V2 = bar(3, 17);
  BoxTimer = new QTimer(this);
  BoxTimer->setInterval(kBoxPeriodMs);
  connect(BoxTimer, &QTimer::timeout, this, [this] { BoxTimer_Timer(); });
}

void formMain::BoxTimer_Timer() {
  MakeHighlightBox();
  for (QWidget* bar : {H1, H2, V1, V2}) bar->hide();
  BoxTimer->stop();
}

namespace Module1 {

void ShowBox(int32_t Slot, int32_t DPIndex) {
  formMain* main = MainForm();
  // A slot or point that does not exist frames nothing (no box at the world's corner).
  if (!main || Slot < 1 || Slot > MUCount || Slot >= int(DPs.size())) return;
  const DataPointArray& points = DPs[size_t(Slot)];
  if (DPIndex < 1 || DPIndex > points.UBound() || UnitsPerPixel == 0) return;
  main->MakeHighlightBox();
  const QPoint anchor = FrameAnchor(main->WB ? main->WB->size() : QSize(0, 0), points[DPIndex].x, points[DPIndex].y,
                                    CenterX, CenterY, UnitsPerPixel);
  const int px = anchor.x(), py = anchor.y();
  const QPoint places[4] = {{px - 7, py - 7}, {px - 7, py + 7}, {px - 7, py - 7}, {px + 7, py - 7}};
  QWidget* bars[4] = {main->H1, main->H2, main->V1, main->V2};
  // A shown bar just moves (hiding and showing it again would repaint twice as much).
  for (int k = 0; k < 4; ++k) {
    bars[k]->move(places[k]);
    if (!bars[k]->isVisible()) {
      bars[k]->show();
      bars[k]->raise();
    }
  }
  // Each box lasts a full period after the latest one.
  main->BoxTimer->start();
  main->repaint();
}

void HideBox() {
  UnloadClosestDP();
  if (formMain* main = MainForm(); main && main->H1)
    for (QWidget* bar : {main->H1, main->H2, main->V1, main->V2}) bar->hide();
}

void ShowNearbyDPs(int32_t X, int32_t Y) {
  HideBox();
  const std::vector<PointListRow> list = RankNearbyPoints(X, Y, DPs, MUMenuIndex, MUCount, UnitsPerPixel);
  if (list.empty()) {
    formClosestDP& window = ClosestDP();
    window.ShowAddressOnly();
    window.show();
    return;
  }
  FillNearbyDPTable(list);
}

void FillNearbyDPTable(const std::vector<PointListRow>& List) {
  formClosestDP& window = ClosestDP();
  window.FillRows(List, false);
  window.show();
}

}  // namespace Module1
