// The timeline's mouse: a drag across the strips selects a sub-interval that becomes the new
// range; moves over the frame, the pickers and the info boxes drive the time cursor. Qt's
// implicit grab keeps a drag that leaves its strip with that strip.
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "data/cursor/module1_cursor.h"
#include "data/module1_data.h"
#include "data/timeline/timeline_strip.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

constexpr int kTwips = 15;
constexpr int kBandShowsBeyondTw = 45;  // more than 3 pixels
constexpr int kDragAtLeastTw = 60;      // 4 pixels: less is a click
constexpr int kTipPeriodMs = 10000;

int Index(const std::vector<TimelineStrip*>& strips, QObject* watched) {
  for (size_t k = 1; k < strips.size(); ++k)
    if (strips[k] == watched) return int(k);
  return 0;
}

// Routes the mouse events of the timeline's widgets to the main window's handlers, in twips
// where the strips and frame measure in twips.
class TimelineMouseHooks : public QObject {
 public:
  explicit TimelineMouseHooks(formMain* main) : QObject(main), main_(main) {}

  void Watch(QWidget* w) {
    if (!w) return;
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ChildPolished:
        if (watched == main_->frameTimeLine) {
          QObject* child = static_cast<QChildEvent*>(event)->child();
          if (auto* strip = qobject_cast<TimelineStrip*>(child)) Watch(strip);
        }
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
        // The timeline's own widgets take their events, as a control does: a press on a strip
        // never reaches the frame beneath it as a second press.
        return Mouse(watched, static_cast<QMouseEvent*>(event));
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // True when the event stops here.
  bool Mouse(QObject* watched, QMouseEvent* e) {
    const int button = int(e->buttons() | e->button()), shift = int(e->modifiers() >> 25);
    const QPointF p = e->position();
    const float x = float(p.x() * kTwips), y = float(p.y() * kTwips);
    const QEvent::Type type = e->type();
    const bool press = type == QEvent::MouseButtonPress, release = type == QEvent::MouseButtonRelease;
    if (watched == main_) {
      if (!press && !release) main_->Form_MouseMove(button, shift, float(p.x()), float(p.y()));
      return false;
    }
    if (watched == main_->frameTimeLine) {
      if (press)
        main_->frameTimeLine_MouseDown(button, shift, x, y);
      else if (release)
        main_->frameTimeLine_MouseUp(button, shift, x, y);
      else
        main_->frameTimeLine_MouseMove(button, shift, x, y);
    } else if (const int t = Index(main_->picTime, watched)) {
      if (press)
        main_->picTime_MouseDown(t, button, shift, x, y);
      else if (release)
        main_->picTime_MouseUp(t, button, shift, x, y);
      else
        main_->picTime_MouseMove(t, button, shift, x, y);
    } else if (const int d = Index(main_->picData, watched)) {
      if (press)
        main_->picData_MouseDown(d, button, shift, x, y);
      else if (release)
        main_->picData_MouseUp(d, button, shift, x, y);
      else
        main_->picData_MouseMove(d, button, shift, x, y);
    } else if (watched == main_->frameTimelineInfo) {
      if (!press && !release) main_->frameTimelineInfo_MouseMove(button, shift, x, y);
    } else {
      if (press || release) return false;
      if (TopRowMove(watched, p, x)) {
        e->accept();
        return true;
      }
      OtherMove(watched, button, shift, p, y);
      return false;
    }
    e->accept();
    return true;
  }

  // Moves over the pickers and the info boxes drive the time cursor; the widgets keep them.
  void OtherMove(QObject* watched, int button, int shift, QPointF p, float y) {
    for (int k = 0; k < 2; ++k) {
      QWidget* picker = main_->DTP[size_t(k)];
      if (picker && (watched == picker || watched == picker->findChild<QLineEdit*>())) {
        const QPointF inPicker = static_cast<QWidget*>(watched)->mapTo(picker, p);
        main_->DTP_MouseMove(k, button, shift, float(inPicker.x() * kTwips), y);
        return;
      }
    }
  }

  // The title row's controls and the info boxes hand the pointer's window x to the time cursor;
  // the move stops there, as it never reaches the window beneath a control. The caption, the
  // menu button and the boxes measure in twips.
  bool TopRowMove(QObject* watched, QPointF p, float x) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->parentWidget() != main_) return false;
    const bool inTwips = w == main_->txtCaption || w == main_->pctMenu || IsInfoBox(w);
    const bool inPixels = w == main_->pctButton_Exit || w == main_->pctButton_FullScreen ||
                          w == main_->pctButton_Maximize || w == main_->pctButton_Minimize ||
                          w == main_->pctButton_Normal || w == main_->Picture1;
    if (!inTwips && !inPixels) return false;
    const double windowX = inTwips ? w->x() + int(std::nearbyint(x)) / kTwips : w->x() + std::nearbyint(p.x());
    main_->TimeCursorTrack(int16_t(std::clamp(windowX, -32768.0, 32767.0)));
    return true;
  }

  bool IsInfoBox(const QWidget* w) const {
    return std::find(main_->txtDP_Info.begin() + 1, main_->txtDP_Info.end(), w) != main_->txtDP_Info.end();
  }

  formMain* main_;
};

}  // namespace

void formMain::WatchTimelineMouse(QWidget* w) {
  if (auto* hooks = findChild<TimelineMouseHooks*>(QStringLiteral("timelineMouseHooks"), Qt::FindDirectChildrenOnly))
    hooks->Watch(w);
}

void formMain::MakeTimelineInteraction() {
  if (!frameTimeLine) return;
  auto* hooks = findChild<TimelineMouseHooks*>(QStringLiteral("timelineMouseHooks"), Qt::FindDirectChildrenOnly);
  if (hooks) {
    // Pickers and strips made since are watched too (a filter is never installed twice).
    for (QWidget* picker : DTP)
      if (picker) {
        hooks->Watch(picker);
        hooks->Watch(picker->findChild<QLineEdit*>());
      }
    for (auto* strips : {&picTime, &picData})
      for (size_t k = 1; k < strips->size(); ++k) hooks->Watch((*strips)[k]);
    for (QWidget* w : {static_cast<QWidget*>(txtCaption), Picture1, pctMenu, pctButton_Exit, pctButton_FullScreen,
                       pctButton_Maximize, pctButton_Minimize, pctButton_Normal})
      hooks->Watch(w);
    return;
  }
  MakeHighlightBox();
  hooks = new TimelineMouseHooks(this);
  hooks->setObjectName(QStringLiteral("timelineMouseHooks"));
  shpZoomInterval = new QWidget(frameTimeLine);
  shpZoomInterval->setAutoFillBackground(true);
  QPalette pink = shpZoomInterval->palette();
  pink.setColor(QPalette::Window, QColor(255, 128, 255));
  shpZoomInterval->setPalette(pink);
  shpZoomInterval->setGeometry(0, 240 / kTwips, 0, 30000 / kTwips);
  shpZoomInterval->hide();
  Shape_TimeMarker = new QWidget(frameTimeLine);
  Shape_TimeMarker->setAutoFillBackground(true);
  QPalette red = Shape_TimeMarker->palette();
  red.setColor(QPalette::Window, Qt::red);
  Shape_TimeMarker->setPalette(red);
  Shape_TimeMarker->setGeometry(0, 0, 3, 30000 / kTwips);
  Shape_TimeMarker->hide();
  // Both lie beneath the strips: they show in the scale band and between the rows.
  shpZoomInterval->lower();
  Shape_TimeMarker->lower();

  frameTimelineInfo = new QFrame(this);
  frameTimelineInfo->hide();
  lblTimelineInfo = new QLabel(frameTimelineInfo);
  lblTimelineInfo->setTextFormat(Qt::PlainText);
  lblTimelineInfo->setFrameShape(QFrame::Box);
  lblTimelineInfo->setAlignment(Qt::AlignCenter);
  lblTimelineInfo->setAutoFillBackground(true);
  tmrTimelineInfo = new QTimer(this);
  tmrTimelineInfo->setInterval(kTipPeriodMs);
  connect(tmrTimelineInfo, &QTimer::timeout, this, [this] { tmrTimelineInfo_Timer(); });

  hooks->Watch(this);
  hooks->Watch(frameTimeLine);
  hooks->Watch(frameTimelineInfo);
  MakeTimelineInteraction();
}

void formMain::TimelineMouse(int Action, int, int, float X, float) {
  // With no unit enabled there is no row to measure by.
  if (Module1::MUCount < 1 || picData.size() < 2 || !picData[1] || !shpZoomInterval) return;
  if (Action != 1 && !Dragging) return;
  const TimelineStrip* row = picData[1];
  const int W = row->WidthTw();
  const double clamped = std::clamp(double(X) + kTwips, 0.0, double(std::max(W, 0)));
  const int x = std::isfinite(clamped) ? int(std::nearbyint(clamped)) : 0;
  if (Action == 1) {
    Dragging = true;
    DragX0 = x;
    return;
  }
  if (Action == 0) {
    shpZoomInterval->setVisible(std::abs(x - DragX0) > kBandShowsBeyondTw);
    const int leftTw = row->LeftTw() + std::min(x, DragX0), widthTw = std::abs(x - DragX0) + kTwips;
    shpZoomInterval->setGeometry(leftTw / kTwips, shpZoomInterval->y(), widthTw / kTwips, shpZoomInterval->height());
    return;
  }
  Dragging = false;
  shpZoomInterval->hide();
  if (std::abs(x - DragX0) < kDragAtLeastTw || W <= 0 || !DTP[0] || !DTP[1]) return;
  const int lo = std::min(x, DragX0), hi = std::max(x, DragX0);
  const QDateTime S = DTP[0]->dateTime(), E = DTP[1]->dateTime();
  const double span = double(S.secsTo(E));
  auto at = [&](int p) { return S.addSecs(qint64(std::nearbyint(span * (double(p) / W)))); };
  const QDateTime end = at(hi), start = at(lo);
  SetPickerValue(1, end);
  SetPickerValue(0, start);
  Module1::StartDate = DTP[0]->dateTime();
  Module1::EndDate = DTP[1]->dateTime();
  SetDTPFormat(0);
  SetDTPFormat(1);
  MapReload();
}

void formMain::frameTimeLine_MouseDown(int Button, int Shift, float X, float Y) {
  const int left = picData.size() > 1 && picData[1] ? picData[1]->LeftTw() : 0;
  TimelineMouse(1, Button, Shift, X - left - kTwips, Y);
}

void formMain::frameTimeLine_MouseUp(int Button, int Shift, float X, float Y) {
  const int left = picData.size() > 1 && picData[1] ? picData[1]->LeftTw() : 0;
  TimelineMouse(2, Button, Shift, X - left - kTwips, Y);
}

void formMain::frameTimeLine_MouseMove(int Button, int Shift, float X, float Y) {
  const int left = picData.size() > 1 && picData[1] ? picData[1]->LeftTw() : 0;
  TimelineMouse(0, Button, Shift, X - left - kTwips, Y);
  if (frameTimelineInfo) frameTimelineInfo->hide();
  TimeCursorTrack(int16_t(frameTimeLine->x() + int(std::nearbyint(X)) / kTwips));
}

void formMain::picData_MouseDown(int, int Button, int Shift, float X, float Y) {
  TimelineMouse(1, Button, Shift, X, Y);
}
void formMain::picTime_MouseDown(int, int Button, int Shift, float X, float Y) {
  TimelineMouse(1, Button, Shift, X, Y);
}
void formMain::picData_MouseUp(int, int Button, int Shift, float X, float Y) { TimelineMouse(2, Button, Shift, X, Y); }
void formMain::picTime_MouseUp(int, int Button, int Shift, float X, float Y) { TimelineMouse(2, Button, Shift, X, Y); }

void formMain::frameTimelineInfo_MouseMove(int, int, float, float) { frameTimelineInfo->hide(); }

void formMain::DTP_MouseMove(int Index, int, int, float X, float) {
  if (Index < 0 || Index > 1 || !DTP[size_t(Index)]) return;
  TimeCursorTrack(int16_t(DTP[size_t(Index)]->x() + int(std::nearbyint(X)) / kTwips));
}
