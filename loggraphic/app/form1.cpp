/*
 * Shows the log drawing on a canvas with a scroll bar beneath it, and describes the spot under the
 * pointer in the title and in a hover window. Form_Load replaces the constructor's empty drawing
 * with the real one, shows the window and then draws. Scrolling shifts the picture widget within
 * the canvas, and resizing ties the window's height to the picture and the bar. Closing stops the
 * drawing and closes the hover window.
 */
#include "form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>

#include "form_info.h"
#include "log_grid.h"
#include "log_viewer_start.h"
#include "pic_widget.h"
#include "pointer_text.h"

namespace {
// The hover window sits just below and right of the pointer.
constexpr QPoint kInfoOffset(4, 4);
}  // namespace

// The drawing made here is empty, so drawing_ is not null even when an event arrives before
// Form_Load.
Form1::Form1()
    : drawing_(std::make_unique<LogDrawing>(QString(), QStringList())),
      redraw_(menuBar()->addAction(QStringLiteral("&Redraw"))),
      canvas_(new QWidget(this)),
      pic_(new PicWidget(canvas_)),
      hs_(new QScrollBar(Qt::Horizontal, canvas_)),
      info_(new Form_Info(this)) {
  setWindowTitle(QStringLiteral("Wandorel Log Viewer"));
  setCentralWidget(canvas_);
  hs_->setRange(0, 0);
  connect(redraw_, &QAction::triggered, this, [this] { mnuRedraw_Click(); });
  connect(hs_, &QScrollBar::valueChanged, this, [this](int value) { ScrollTo(value); });
  pic_->onMouseMove = [this](Qt::MouseButtons button, Qt::KeyboardModifiers shift, double x, double y) {
    Pic_MouseMove(button, shift, x, y);
  };
  // When the pointer gets onto the hover window, its moves are handled like those over the
  // picture.
  info_->onLabelMouseMove = [this](Qt::MouseButtons button, Qt::KeyboardModifiers shift, double x, double y) {
    Pic_MouseMove(button, shift, x, y);
  };
}

Form1::~Form1() = default;

void Form1::Form_Load() {
  QString dataPath = LogViewerStart::PrepareDataPath();
  drawing_ = std::make_unique<LogDrawing>(std::move(dataPath), Module::LoadUnitIDs());
  // The picture belongs to drawing_, so whoever replaces the drawing must set the picture again.
  pic_->SetPicture(&drawing_->Picture());

  const int picWidth = LogGrid::PictureWidth(drawing_->UnitIDs().size());
  pic_->setGeometry(0, 0, picWidth, LogGrid::kPictureHeight);
  resize(picWidth, height());  // the inner area fits all columns
  Form_Resize();

  show();
  DrawAll();
}

void Form1::DrawAll() {
  drawing_->DrawAll([this] {
    pic_->update();
    // Lets the window repaint after each step. Other events run too, so a close or another redraw
    // can arrive while DrawAll is still at work.
    QCoreApplication::processEvents();
  });
}

void Form1::DrawUnitLog(int unit) {
  drawing_->DrawUnitLog(unit);
  pic_->update();
}

void Form1::mnuRedraw_Click() { DrawAll(); }

void Form1::Pic_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y) {
  const PointerTexts texts = DescribePointer(drawing_->Picture(), x, y);
  setWindowTitle(texts.caption);
  info_->SetInfo(texts.info);
  const QPoint at(LogGrid::TwipsToPixel(x), LogGrid::TwipsToPixel(y));
  info_->move(pic_->mapToGlobal(at) + kInfoOffset);
  info_->raise();
  info_->show();
}

void Form1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void Form1::Form_Resize() {
  // In these states the window's size is not ours to correct.
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const int innerWidth = canvas_->width();
  const int barHeight = hs_->sizeHint().height();
  pic_->resize(pic_->width(), LogGrid::kPictureHeight);
  hs_->setGeometry(0, LogGrid::kPictureHeight, innerWidth, barHeight);
  // The picture is as wide as all columns; when the window is narrower the bar scrolls it.
  hs_->setPageStep(std::max(1, innerWidth));
  // A picture 1000 wide in a canvas of 600 scrolls from 0 to 400; a canvas wider than the picture
  // gives 0, and nothing scrolls.
  hs_->setRange(0, std::max(0, pic_->width() - innerWidth));
  // valueChanged fires only when the value changes, so the position is applied here in any case.
  ScrollTo(hs_->value());

  // The first difference is what lies outside the canvas, such as the menu bar.
  const int wanted = height() - canvas_->height() + LogGrid::kPictureHeight + barHeight;
  // This resize leads back here through resizeEvent; the comparison ends the cycle once the height
  // fits.
  if (height() != wanted) resize(width(), wanted);
}

void Form1::ScrollTo(int offset) { pic_->move(-offset, 0); }

void Form1::closeEvent(QCloseEvent* event) {
  Form_Unload();
  QMainWindow::closeEvent(event);
}

void Form1::Form_Unload() {
  drawing_->Stop();
  info_->close();
}
