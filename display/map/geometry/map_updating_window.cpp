#include "map/geometry/map_updating_window.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/text_room.h"

namespace {
constexpr int kTwipsPerPixel = 15;
const QColor kBack = Module1::ToQColor(0x00FFAAAA);
const QColor kBlue = Module1::ToQColor(0x00CC0000);
QPointer<MapUpdatingWindow> g_window;
}  // namespace

MapUpdatingWindow::MapUpdatingWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("formMapUpdating"));
  // Shown while another program has the focus, it comes up beside the main window, not over that program.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* label = new QLabel(QStringLiteral("Map Updating - please wait..."), this);
  QFont font = label->font();
  font.setPointSizeF(13.5);
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(kBlue.name()));
  // The centred text stays clear of the frame and the close image on both sides, so the
  // window grows when our font needs more than the design's width.
  const int closeArea = (4455 - 4230) / kTwipsPerPixel;
  const int width = std::max(4455 / kTwipsPerPixel, TextRoom::LabelWidth(*label) + 2 * (closeArea + 2));
  setFixedSize(width, 615 / kTwipsPerPixel);
  label->setGeometry(rect());
  Image1 = new QLabel(QStringLiteral("x"), this);
  Image1->setGeometry(width - closeArea, 45 / kTwipsPerPixel, 180 / kTwipsPerPixel, 180 / kTwipsPerPixel);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setStyleSheet(QStringLiteral("color: %1; font-size: 9px;").arg(kBlue.name()));
  Image1->installEventFilter(this);
  Timer1.setInterval(30000);
  Timer1.setSingleShot(true);
  QObject::connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void MapUpdatingWindow::ShowNotice() {
  if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
  Timer1.start();
  if (!isVisible()) show();
  // Over this program's windows only: while another program has the focus it stays in front.
  if (QApplication::activeWindow()) raise();
  repaint();
}

void MapUpdatingWindow::Timer1_Timer() {
  Timer1.stop();
  hide();
}

void MapUpdatingWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBack);
  painter.setPen(QPen(kBlue, 5));
  painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

bool MapUpdatingWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) Image1_Click();
  return QWidget::eventFilter(watched, event);
}

namespace formMapUpdating {

MapUpdatingWindow& Window() {
  if (!g_window) g_window = new MapUpdatingWindow(MainForm());
  return *g_window;
}

bool IsLoaded() { return !g_window.isNull(); }

void Show(const QString& status) {
  Window().StatusText = status;
  Window().ShowNotice();
}

QString StatusText() { return g_window ? g_window->StatusText : QString(); }

void SetStatusText(const QString& status) { Window().StatusText = status; }

void Hide() {
  if (g_window) g_window->hide();
}

}  // namespace formMapUpdating
