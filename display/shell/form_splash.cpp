/*
 * Draws a frameless navy and yellow window that serves as both the About box and a checklist of
 * seventeen start-up steps. The constructor builds all child widgets at fixed pixel positions and
 * then runs the load step, which fills in title, version and file date. Callers show it over an
 * owner window and tick steps by number from 1 to 17; the OK button unloads the default instance.
 */
#include "shell/form_splash.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>

namespace {

// The divisions are exact and give a window of 384 by 493 pixels.
constexpr int kWidth = 5760 / 15;
constexpr int kHeight = 7395 / 15;
const QColor kYellow(255, 255, 0);
const QColor kNavy(0, 0, 128);

// Stored from 0 while steps count from 1, so step n has its text at n - 1. The order here fixes
// the step numbers that Tick takes.
const char* const kCheckItems[17] = {"Map Created",
                                     "Second Phase Initiated",
                                     "Copyright Created",
                                     "Tracking Layer Created",
                                     "Zones Added",
                                     "Map Added",
                                     "Tracking Added",
                                     "Right Click Listener Added",
                                     "Mouse Move Listener Added",
                                     "Left Click Listener Added",
                                     "Zoomed and Centered",
                                     "Map Overlay Added",
                                     "Tracking Overlay Added",
                                     "Large Map Control Added",
                                     "Map Type Control Added",
                                     "Zoom End Listener Added",
                                     "Geocoder Added"};

// Draws the tick as two strokes that meet at (7, 11), over the same grey frame as the empty box.
QPixmap CheckBox(bool ticked) {
  QPixmap box(16, 16);
  box.fill(Qt::transparent);
  QPainter p(&box);
  p.setPen(QColor(220, 220, 220));
  p.drawRect(2, 2, 11, 11);
  if (ticked) {
    p.setPen(QPen(kYellow, 2));
    p.drawLine(4, 8, 7, 11);
    p.drawLine(7, 11, 13, 3);
  }
  return box;
}

QPixmap Logo() {
  QPixmap logo(64, 64);
  logo.fill(kNavy);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kYellow, 4));
  p.drawEllipse(QPointF(32, 32), 24, 24);
  p.setBrush(kYellow);
  p.drawEllipse(QPointF(32, 32), 5, 5);
  return logo;
}

QLabel* YellowLabel(QWidget* parent, const QRect& at, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(at);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kYellow);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

formSplash::formSplash(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
  setFixedSize(kWidth, kHeight);
  Shape1 = new QWidget(this);  // painted by paintEvent
  Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
  picIcon = new QLabel(this);
  picIcon->setGeometry(16, 16, 64, 64);
  picIcon->setPixmap(Logo());
  lblTitle = YellowLabel(this, {112, 16, 211, 16});
  lblVersion = YellowLabel(this, {112, 32, 211, 40});
  lblDescription = YellowLabel(this, {112, 72, 211, 14}, QStringLiteral("GPS Tracking Over Wi-Fi"));
  // These two hidden labels only hold pictures: 0 is the empty box and 1 the ticked one, which
  // Tick copies.
  for (int i = 0; i < 2; ++i) {
    imgChkedBox[i] = new QLabel(this);
    imgChkedBox[i]->setGeometry(32, 120 + 16 * i, 16, 16);
    imgChkedBox[i]->setPixmap(CheckBox(i == 1));
    imgChkedBox[i]->hide();
  }
  for (int n = 1; n <= 17; ++n) {
    imgChk[n] = new QLabel(this);
    // Rows are 16 pixels apart: step 1 sits at y = 92, below the description, and step 17 at y =
    // 348, above the rule drawn at 400.
    imgChk[n]->setGeometry(120, 72 + 16 * (n - 1) + 20, 16, 16);
    imgChk[n]->setPixmap(CheckBox(false));
    lblStatus[n] = YellowLabel(this, {143, 77 + 16 * (n - 1) + 20, 171, 15}, QString::fromLatin1(kCheckItems[n - 1]));
  }
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setGeometry(283, 416, 84, 23);
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  // Has to come last, since it writes to labels created above.
  Form_Load();
}

QString formSplash::VersionText(const QString& version, const QDateTime& fileDate) {
  const QStringList parts = version.split(QLatin1Char('.'));
  QStringList numbers;
  for (int i = 0; i < 3; ++i) numbers.append(QString::number(i < parts.size() ? parts[i].toInt() : 0));
  return QStringLiteral("Version: ") + numbers.join(QLatin1Char('.')) + QStringLiteral("\r\n\r\nDate: ") +
         QLocale::c().toString(fileDate, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

void formSplash::Form_Load() {
  const QString title = QStringLiteral("wandorel");
  // The date shown is when the executable file was last modified.
  const QDateTime fileDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
  setWindowTitle(QStringLiteral("About ") + title);
  lblVersion->setText(VersionText(QStringLiteral(WANDOREL_VERSION), fileDate));
  lblTitle->setText(title);
  Shape1->setGeometry(0, 0, width(), height());
}

void formSplash::cmdOK_Click() { formSplashInstance().Unload(); }

void formSplash::Tick(int n) {
  // Out-of-range steps are ignored, which also protects slot 0, where no label is created.
  if (n < 1 || n > 17) return;
  imgChk[n]->setPixmap(imgChkedBox[1]->pixmap());
  ticked_[n] = true;
}

void formSplash::SetOwner(QWidget* owner) {
  // setParent hides a window, so it is skipped when the owner is unchanged; after a change the
  // caller must show the list again.
  if (parentWidget() != owner) setParent(owner, Qt::Tool | Qt::FramelessWindowHint);
  // With the owner's centre at (500, 400), the window's own centre (191, 246) puts its corner at
  // (309, 154). Without an owner it stays where it is.
  if (owner) move(owner->geometry().center() - rect().center());
}

void formSplash::ShowOwnedBy(QWidget* owner) {
  SetOwner(owner);
  show();
  // Paints at once, so the list appears even if the caller keeps the event loop waiting.
  repaint();
}

// A window manager that met the list before its owner was on screen stacks the owner above it
// and leaves it there; shown once more, the list is the owner's and stays above it.
void formSplash::ShowAboveOwner() {
  // Without this check the hide and show below would bring up a list that was hidden.
  if (!isVisible()) return;
  setAttribute(Qt::WA_ShowWithoutActivating);  // the keyboard stays with the owner
  hide();
  show();
  raise();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void formSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kNavy);
  p.setPen(QPen(kYellow, 3));
  // The inset keeps the 3-pixel frame fully inside: its left edge covers columns 0 to 2 and its
  // right edge 381 to 383.
  p.drawRect(rect().adjusted(1, 1, -2, -2));
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(7, 400, 377, 400);
  p.setPen(kYellow);
  p.drawLine(6, 401, 377, 401);
}

DefaultInstance<formSplash>& formSplashInstance() {
  // Takes no factory, unlike formMnuInstance, as the constructor already runs Form_Load.
  static DefaultInstance<formSplash> instance;
  return instance;
}

formSplash& Splash() { return formSplashInstance().Get(); }
