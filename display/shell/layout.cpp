// The layout pass: everything in the borderless window whose place depends on its size, the
// map page's idea of the map area, and the saved window bounds.
#include <QResizeEvent>
#include <cmath>

#include "data/cursor/module1_cursor.h"
#include "library.h"
#include "map/geometry/map_centre.h"
#include "message_sink.h"
#include "page_browser.h"
#include "run_error.h"
#include "settings_store.h"
#include "shell/alert_player.h"
#include "shell/event_boundary.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/sizer_table.h"

namespace {

int SystemState(const QWidget& w) {
  if (w.isMinimized()) return 1;
  if (w.isMaximized() || w.isFullScreen()) return 2;
  return 0;
}

// The decimal text of a single-precision value: no fraction when it is whole.
QString SingleText(double value) { return QString::number(static_cast<float>(value), 'g', 7); }

QString SignedDegrees(double value) { return QString::asprintf("%+011.6f", value); }

}  // namespace

void formMain::Form_Resize() {
  // Nothing to place before the window's controls are made (a bare window of a test).
  if (Module1::ResizeLock || !WB || !pctSizer[0] || !frameTimeLine) return;
  if (MMC) {
    MMC->SetNotify(false);
    MMC->Command(QStringLiteral("Stop"));
  }
  if (Module1::WindowMode == 1) Module1::WindowMode = SystemState(*this);
  const bool normalMode = Module1::WindowMode == 0;

  // The bounds, in one write of the settings file; a drag writes them once, at its release.
  if (SystemState(*this) == 0 && !Module1::Sizing) {
    Library::SaveStartupMany({{QStringLiteral("WindowPos_L"), QString::number(x())},
                              {QStringLiteral("WindowPos_T"), QString::number(y())},
                              {QStringLiteral("WindowPos_W"), QString::number(width())},
                              {QStringLiteral("WindowPos_H"), QString::number(height())}});
  }
  if (Module1::WindowMode == 1) return;

  if (pctSizer[0]->isVisibleTo(this) != normalMode)
    for (QWidget* piece : pctSizer) piece->setVisible(normalMode);

  // Map area: only when it changed size, and not during a drag.
  const int innerWidth = width();
  const int innerHeight = height();
  const int frameHeight = frameTimeLine->height();
  const bool fits = WB->width() == innerWidth + 18 && WB->height() + frameHeight == innerHeight;
  if (!fits && !Module1::Sizing) {
    frameTimeLine->setGeometry(0, innerHeight - frameHeight, innerWidth, frameHeight);
    lineTimeLineBorder->setGeometry(0, 0, frameTimeLine->width(), 1);
    WB->resize(innerWidth + 18, std::max(innerHeight - frameHeight, 0));
    WBPage->WriteField(QStringLiteral("Form1"), QStringLiteral("TxtX"), SingleText(WB->width() - 21), nullptr);
    WBPage->WriteField(QStringLiteral("Form1"), QStringLiteral("TxtY"), SingleText(WB->height() - 5), nullptr);
    Pan(Module1::CenterLat, Module1::CenterLon);
    Timeline_Resize();
  } else if (TimelineLayoutOwed && !Module1::Sizing) {
    Timeline_Resize();  // units enumerated while the window was hidden or minimised
  }

  const int W = width();
  const int H = height();
  pctButton_Exit->move(W - 27, 4);
  pctButton_FullScreen->move(W - 50, 4);
  pctButton_Maximize->move(Module1::FullScreen ? W - 50 : W - 73, 4);
  pctButton_Normal->move(W - 73, 4);
  pctButton_Minimize->move(W - 96, 4);
  pctButton_Normal->setVisible(Module1::WindowMode != 0 || Module1::FullScreen);
  pctButton_Maximize->setVisible(!(Module1::WindowMode == 2 && !Module1::FullScreen));
  pctButton_FullScreen->setVisible(!Module1::FullScreen);

  for (int k = 0; k < 32; ++k) {
    const PiecePlace place = SizerPlace(k, W, H);
    pctSizer[k]->move(place.left, place.top);
  }
  pctSizer[7]->resize(pctSizer[7]->width(), H);
  pctSizer[15]->resize(W, pctSizer[15]->height());
  pctSizer[23]->resize(pctSizer[23]->width(), H);
  pctSizer[31]->resize(W, pctSizer[31]->height());

  const QPoint centre = MapCentrePixel(WB->size());
  X_Center[0]->move(centre.x() - 12, centre.y());
  X_Center[1]->move(centre.x(), centre.y() - 12);

  Module1::HideBox();
  Module1::FollowTimeCursor();
}

void formMain::Pan(double Lat, double Lon) {
  WBPage->WriteField(QStringLiteral("Form1"), QStringLiteral("TxtP"), SignedDegrees(Lat) + SignedDegrees(Lon), nullptr);
}

void formMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!loaded_ || unloaded_) return;
  AtEventBoundary([this] { Form_Resize(); });
}

// Qt sends no resize when the window is restored, so a state change runs the pass too.
void formMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !loaded_ || unloaded_) return;
  AtEventBoundary([this] { Form_Resize(); });
}
