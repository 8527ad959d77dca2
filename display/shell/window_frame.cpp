// The borderless main window's own frame: caption strip, menu button, title buttons, sizer
// pieces, centre marker; the window modes and the sizer drag.
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <cmath>

#include "page_browser.h"
#include "shell/alert_player.h"
#include "shell/click_area.h"
#include "shell/display_services.h"
#include "shell/event_boundary.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"
#include "shell/sizer_table.h"
#include "web_page_browser.h"

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 200;
const QColor kNavy(0, 0, 128);

// A plain child widget paints no background of its own; without autoFillBackground the palette
// colour would not show.
void Fill(QWidget* w, const QColor& color) {
  w->setAutoFillBackground(true);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, color);
  w->setPalette(palette);
}

enum class Glyph { Minimize, Normal, Maximize, FullScreen, Exit };

QPixmap ButtonPicture(Glyph glyph) {
  QPixmap picture(23, 23);
  picture.fill(QColor(212, 208, 200));
  QPainter p(&picture);
  p.setPen(QColor(64, 64, 64));
  // A one-pixel outline covers one pixel more than the size given, so 22 reaches the last row and
  // column of the 23-pixel picture.
  p.drawRect(0, 0, 22, 22);
  p.setPen(QPen(Qt::black, 2));
  switch (glyph) {
    case Glyph::Minimize:
      p.drawLine(6, 16, 16, 16);
      break;
    case Glyph::Normal:
      p.drawRect(8, 5, 9, 8);
      p.drawRect(5, 9, 9, 8);
      break;
    case Glyph::Maximize:
      p.drawRect(5, 5, 12, 12);
      break;
    case Glyph::FullScreen:
      p.drawLine(5, 5, 9, 5), p.drawLine(5, 5, 5, 9), p.drawLine(17, 17, 13, 17), p.drawLine(17, 17, 17, 13);
      p.drawLine(17, 5, 13, 5), p.drawLine(17, 5, 17, 9), p.drawLine(5, 17, 9, 17), p.drawLine(5, 17, 5, 13);
      break;
    case Glyph::Exit:
      p.drawLine(6, 6, 16, 16);
      p.drawLine(16, 6, 6, 16);
      break;
  }
  return picture;
}

QPixmap Icon16() {
  QPixmap icon(16, 16);
  icon.fill(Qt::black);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 255, 0), 2));
  p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
  return icon;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// Builds the window's controls once; WB, set early on, marks that they exist, so a second call
// does nothing. Siblings made later lie in front of earlier ones, and the lower() calls correct
// that order where it matters. Many controls get only a size here, not a position.
void formMain::CreateShellControls() {
  if (WB) return;
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("00"));
  setWindowIcon(QIcon(Icon16()));
  setMinimumSize(kMinWidth, kMinHeight);

  const BrowserParts browser = Services().makeBrowser(this);
  WB = browser.widget;
  WBPage = browser.browser;
  WB->move(0, 0);
  // Only the real web browser takes a message prefix; for another implementation of the page
  // browser the cast gives null and the step is skipped.
  if (auto* web = dynamic_cast<WebPageBrowser*>(WB))
    web->SetMessagePrefix(QStringLiteral("http://") + Module1::WebSite + QStringLiteral("/dummy/"));
  WBPage->SetNavigationHandler([this](const QString& url) { return WB_BeforeNavigate2(url); });

  frameTimeLine = new QWidget(this);
  // Starts with no height at the bottom edge of the window, so the timeline takes no room yet.
  frameTimeLine->setGeometry(0, height(), width(), 0);
  lineTimeLineBorder = new QWidget(frameTimeLine);
  Fill(lineTimeLineBorder, Qt::black);
  // An invisible click area in the frame's corner lays the timeline out anew.
  auto* reload = new ClickArea(frameTimeLine);
  reload->setGeometry(0, 0, 17, 33);
  reload->setToolTip(QStringLiteral("Reload Timeline"));
  reload->onClick = [this] { AtEventBoundary([this] { imgReload_Click(); }); };
  reload->lower();  // beneath the strips, as a picture-less image lies beneath every window
  imgReload = reload;

  lblCaption = new CaptionLabel(this);
  lblCaption->move(72, 104);
  QFont bold = font();
  bold.setBold(true);
  bold.setPointSizeF(9.75);
  lblCaption->setFont(bold);
  lblCaption->lower();

  Picture2 = new QWidget(this);
  Picture2->setGeometry(4, 4, 40, 18);
  Fill(Picture2, kNavy);
  auto* icon = new QLabel(this);
  icon->setGeometry(8, 5, 16, 16);
  icon->setPixmap(Icon16());
  Picture1 = icon;
  txtCaption = new QLabel(QStringLiteral("Awaiting Reply From Wandorel..."), this);
  txtCaption->setFont(bold);
  Fill(txtCaption, kNavy);
  QPalette captionPalette = txtCaption->palette();
  captionPalette.setColor(QPalette::WindowText, QColor(255, 255, 128));
  txtCaption->setPalette(captionPalette);
  txtCaption->setGeometry(33, 4, txtCaption->sizeHint().width() + 10, 18);
  // Connected only now because lblCaption_Change writes to txtCaption, which must exist by then.
  lblCaption->onChange = [this] { lblCaption_Change(); };

  auto* menuButton = new ClickArea(this);
  menuButton->setGeometry(72, 32, 81, 19);
  Fill(menuButton, palette().color(QPalette::Window));
  menuButton->onClick = [this] { AtEventBoundary([this] { pctMenu_Click(); }); };
  pctMenu = menuButton;
  lblMenu = new QLabel(QStringLiteral("Menu"), pctMenu);
  lblMenu->setGeometry(0, 0, 81, 17);
  lblMenu->setAlignment(Qt::AlignCenter);
  // A disabled label would be drawn grey, so the palette below sets the disabled text colour to
  // black.
  lblMenu->setEnabled(false);
  // Lets clicks on the word through to the click area beneath, which holds the handler.
  lblMenu->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette menuPalette = lblMenu->palette();
  menuPalette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
  lblMenu->setPalette(menuPalette);

  // Makes one title button: a click area with a picture on top. The picture lets the mouse
  // through, so the click area gets the click and calls the given member function inside the event
  // boundary.
  const auto titleButton = [this](Glyph glyph, const QString& tip, void (formMain::*click)()) {
    auto* button = new ClickArea(this);
    button->resize(23, 23);
    auto* picture = new QLabel(button);
    picture->setPixmap(ButtonPicture(glyph));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setToolTip(tip);
    button->onClick = [this, click] { AtEventBoundary([this, click] { (this->*click)(); }); };
    return button;
  };
  pctButton_Minimize =
      titleButton(Glyph::Minimize, QStringLiteral("Minimize the Window"), &formMain::pctButton_Minimize_Click);
  pctButton_Normal =
      titleButton(Glyph::Normal, QStringLiteral("Normalize the Window"), &formMain::pctButton_Normal_Click);
  pctButton_Maximize =
      titleButton(Glyph::Maximize, QStringLiteral("Maximize the Window"), &formMain::pctButton_Maximize_Click);
  pctButton_FullScreen = titleButton(Glyph::FullScreen, QStringLiteral("Display the Window Full Screen"),
                                     &formMain::pctButton_FullScreen_Click);
  pctButton_Exit = titleButton(Glyph::Exit, QStringLiteral("Exit"), &formMain::pctButton_Exit_Click);

  for (int k = 0; k < 32; ++k) {
    auto* piece = new ClickArea(this);
    const SizerPiece& spec = kSizerPieces[k];
    piece->resize(spec.Width(width()), spec.Height(height()));
    piece->setCursor(spec.cursor);
    Fill(piece, QColor(0, 0, 255));
    // k is captured by value, so each piece goes on reporting its own index after the loop has
    // ended.
    piece->onPress = [this, k](QPoint g) { AtEventBoundary([&] { pctSizer_MouseDown(k, g); }); };
    piece->onMove = [this, k](QPoint g) { AtEventBoundary([&] { pctSizer_MouseMove(k, g); }); };
    piece->onRelease = [this, k](QPoint g) { AtEventBoundary([&] { pctSizer_MouseUp(k, g); }); };
    pctSizer[k] = piece;
  }
  for (int i = 0; i < 2; ++i) {
    X_Center[i] = new QWidget(this);
    // Two bars, 25 x 1 and 1 x 25, which together form the cross of the centre marker.
    X_Center[i]->resize(i == 0 ? 25 : 1, i == 0 ? 1 : 25);
    Fill(X_Center[i], Qt::black);
    X_Center[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // The frame's controls and the marker lie in front of the map browser.
  WB->lower();
  // Lowered after the browser and so beneath it. The label is not meant to be seen there: its text
  // and width feed the window title and txtCaption.
  lblCaption->lower();

  LastUpdateTimer = new QTimer(this);
  LastUpdateTimer->setInterval(1000);
  connect(LastUpdateTimer, &QTimer::timeout, this, [this] { AtEventBoundary([this] { LastUpdateTimer_Timer(); }); });
  LastUpdateTimer->start();

  // The factory may be unset or return null. The null player stands in for both cases, so MMC
  // always points to a player after this.
  MMC = Services().makeAlertPlayer ? Services().makeAlertPlayer() : nullptr;
  if (!MMC) MMC = std::make_shared<NullAlertPlayer>();
}

// Normal bounds in pixels, the fraction kept.
static void SaveNormalBounds(const QWidget& w) {
  // Slot 0 is a filler: x, y, width and height are at 1 to 4, where PlaceAtNormalBounds reads
  // them.
  Module1::NormalBounds = {0.f, float(w.x()), float(w.y()), float(w.width()), float(w.height())};
}

static void PlaceAtNormalBounds(QWidget& w) {
  const auto& b = Module1::NormalBounds;
  // Saved sizes below the minimum are raised to it, so bounds that are all zero still give a
  // window of 320 x 200.
  w.setGeometry(RoundHalfEven(b[1]), RoundHalfEven(b[2]), std::max(RoundHalfEven(b[3]), kMinWidth),
                std::max(RoundHalfEven(b[4]), kMinHeight));
}

// WindowMode 99 marks full screen, beside 0 for normal, 1 for minimized and 2 for maximized.
// ResizeLock is held while state and flags change, and the layout is then done once by the
// Form_Resize at the end.
void formMain::pctButton_FullScreen_Click() {
  Module1::ResizeLock = true;
  // Saved before the state changes, and only from normal mode. Saving from a maximized window
  // would overwrite the bounds that the Normal button returns to.
  if (Module1::WindowMode == 0 && !Module1::FullScreen) SaveNormalBounds(*this);
  Module1::WindowMode = 99;
  setWindowState(Qt::WindowFullScreen);
  Module1::FullScreen = true;
  Module1::ResizeLock = false;
  Form_Resize();
}

void formMain::pctButton_Minimize_Click() {
  // Full screen is left first, with the normal bounds put back, so the flag and the geometry agree
  // before the window is minimized.
  if (Module1::FullScreen) {
    setWindowState(Qt::WindowNoState);
    PlaceAtNormalBounds(*this);
    Module1::FullScreen = false;
  }
  setWindowState(Qt::WindowMinimized);
  Module1::WindowMode = 1;
}

void formMain::pctButton_Normal_Click() {
  Module1::ResizeLock = true;
  Module1::FullScreen = false;
  setWindowState(Qt::WindowNoState);
  PlaceAtNormalBounds(*this);
  Module1::WindowMode = 0;
  Module1::ResizeLock = false;
  Form_Resize();
}

// Maximizing here means filling the work area by geometry: the window state stays WindowNoState,
// and WindowMode 2 is what records the mode.
void formMain::pctButton_Maximize_Click() {
  Module1::ResizeLock = true;
  if (Module1::WindowMode == 0 && !Module1::FullScreen) SaveNormalBounds(*this);
  Module1::WindowMode = 2;
  setWindowState(Qt::WindowNoState);
  if (Module1::FullScreen) {
    PlaceAtNormalBounds(*this);
    Module1::FullScreen = false;
  }
  const QRect work = Services().workArea();
  setGeometry(work.left(), work.top(), std::max(work.width(), kMinWidth), std::max(work.height(), kMinHeight));
  Module1::ResizeLock = false;
  Form_Resize();
}

// Pointer positions are kept in twips, 15 to the pixel, so a press at x = 100 is stored as 1500.
// The index does not matter until the pointer moves.
void formMain::pctSizer_MouseDown(int, QPoint globalPos) {
  Module1::Sizing = true;
  Module1::SizerX0 = globalPos.x() * kTwipsPerPixel;
  Module1::SizerY0 = globalPos.y() * kTwipsPerPixel;
}

// Applies the distance since the last event to the window's geometry. The piece's factors say
// which edges follow the pointer: with widthBy 1, a move of 10 pixels (150 twips) to the right
// adds 10 to the width.
void formMain::pctSizer_MouseMove(int Index, QPoint globalPos) {
  if (!Module1::Sizing || Index < 0 || Index >= 32) return;
  const int dX = globalPos.x() * kTwipsPerPixel - Module1::SizerX0;
  const int dY = globalPos.y() * kTwipsPerPixel - Module1::SizerY0;
  if (dX == 0 && dY == 0) return;
  // The start point follows the pointer, so the next event adds only its own step and not the
  // whole drag again.
  Module1::SizerX0 += dX;
  Module1::SizerY0 += dY;
  const SizerPiece& p = kSizerPieces[Index];
  const QRect r = geometry();
  // The smallest window keeps its far edge where it is.
  const int width = std::max(r.width() + p.widthBy * dX / kTwipsPerPixel, kMinWidth);
  const int height = std::max(r.height() + p.heightBy * dY / kTwipsPerPixel, kMinHeight);
  int left = r.left() + p.left * dX / kTwipsPerPixel;
  int top = r.top() + p.top * dY / kTwipsPerPixel;
  // A piece that grows the window leftwards sets left from the fixed right edge. A window at 100,
  // 330 wide, dragged 20 to the right would be 310 wide; it is held at 320 and left becomes 430 -
  // 320 = 110, so the right edge does not move. The top edge works alike.
  if (p.widthBy < 0) left = r.right() + 1 - width;
  if (p.heightBy < 0) top = r.bottom() + 1 - height;
  setGeometry(left, top, width, height);
  if (r.size() == size()) Form_Resize();  // a move alone sends no resize, and the pieces stay put
}

void formMain::pctSizer_MouseUp(int, QPoint) {
  // A release without a press before it changes nothing.
  if (!Module1::Sizing) return;
  Module1::Sizing = false;
  Form_Resize();
}

// The label's text is the state: it decides whether a click opens the menu or leaves the panorama.
// Code that changes the text changes what the click does, and with another text the click does
// nothing.
void formMain::pctMenu_Click() {
  const QString text = lblMenu->text();
  if (text == QLatin1String("Menu")) {
    ShowPopupMenu(false);
  } else if (text == QLatin1String("Exit to Map")) {
    mnuPopupPanorama_Click();
  }
}

// Puts the browser over the window's other children or back beneath them. In front, it is raised
// first and the controls that must stay usable are raised after it. The timeline frame and the
// centre marker are not among them, so the browser covers them where they overlap.
void formMain::PutBrowserInFront(bool front) {
  if (!WB) return;
  if (!front) {
    WB->lower();
    // Lowered after the browser, as at creation, so that the label stays hidden behind it.
    if (lblCaption) lblCaption->lower();
    return;
  }
  WB->raise();
  for (QWidget* control : {Picture2, Picture1, static_cast<QWidget*>(txtCaption), pctMenu,
                           static_cast<QWidget*>(DTP[0]), static_cast<QWidget*>(DTP[1]),
                           static_cast<QWidget*>(cmdOK_Reload), pctButton_Minimize, pctButton_Normal,
                           pctButton_Maximize, pctButton_FullScreen, pctButton_Exit})
    if (control) control->raise();
  for (const char* help : {"pctHelp_1", "pctHelp_2"})  // the keyboard help's two buttons
    if (QWidget* button = findChild<QWidget*>(QLatin1String(help), Qt::FindDirectChildrenOnly)) button->raise();
  // Raised last, so the sizer pieces lie over everything else and can still be grabbed at the
  // window's edges.
  for (QWidget* piece : pctSizer)
    if (piece) piece->raise();
}

void formMain::Form_Click() { pctMenu_Click(); }
void formMain::Form_DblClick() { pctMenu_Click(); }

void formMain::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) AtEventBoundary([this] { Form_Click(); });
}
// Qt reports the second press of a double click here instead of in mousePressEvent, so both
// handlers are needed for each press to count.
void formMain::mouseDoubleClickEvent(QMouseEvent*) {
  AtEventBoundary([this] { Form_DblClick(); });
}

// Enable applies only to the two entries set here; the menu opens at the pointer either way.
void formMain::ShowPopupMenu(bool Enable) {
  formMnu& mnu = Mnu();
  mnu.mnuPopupBeenHere.SetEnabled(Enable);
  mnu.mnuPopupDsplyDataPoints.SetEnabled(Enable);
  Services().showPopup(*mnu.mnuMain.SubMenu(), QCursor::pos());
}

// Shows the age of the newest data in the caption. Slots 1 to MUCount are compared, with slot 0 as
// the time to beat; when none is later, the caption stays as it was. The bound on times.size()
// keeps a large MUCount from reading past the end.
void formMain::LastUpdateTimer_Timer() {
  const auto& times = Module1::LastDataTime;
  size_t freshest = 0;
  for (size_t k = 1; k <= size_t(std::max(Module1::MUCount, 0)) && k < times.size(); ++k)
    if (times[k] > times[freshest]) freshest = k;
  if (freshest == 0) return;
  // The bias is in minutes and is subtracted from UTC: a bias of 300 gives a local clock five
  // hours behind.
  const QDateTime nowLocal = Services().nowUtc().addSecs(-60LL * Module1::UtcBias);
  // The local reading is labelled UTC so that secsTo applies no further zone or daylight shift to
  // it.
  const qint64 ageSeconds = times[freshest].secsTo(QDateTime(nowLocal.date(), nowLocal.time(), Qt::UTC));
  // Days are rounded down, also for data stamped ahead of the clock, so rest stays within 0 to
  // 86399. An age of 90061 gives 1 day and 01:01:01; an age of -1 gives -1 day and 23:59:59.
  const qint64 days = ageSeconds >= 0 ? ageSeconds / 86400 : -((-ageSeconds + 86399) / 86400);
  const qint64 rest = ageSeconds - days * 86400;
  const QString dayText = days == 0 ? QString() : QString::number(days);
  const QString clock = QStringLiteral(" %1:%2:%3")
                            .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                            .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(rest % 60, 2, 10, QLatin1Char('0'));
  lblCaption->setText(QStringLiteral("Wandorel ") + dayText + clock + QStringLiteral("  ") +
                      QString::number(Module1::TotalDPs) + QStringLiteral(" Data Points"));
}

void formMain::lblCaption_Change() {
  setWindowTitle(lblCaption->text());
  txtCaption->setText(lblCaption->text());
  // The visible caption takes its width from lblCaption, plus 10 pixels of room, and keeps its own
  // height.
  txtCaption->resize(lblCaption->width() + 10, txtCaption->height());
}
