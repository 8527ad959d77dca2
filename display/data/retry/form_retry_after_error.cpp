#include "data/retry/form_retry_after_error.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "data/module1_data.h"
#include "data/retry/retry_prompt.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/text_room.h"

namespace {
constexpr int kTwips = 15;
// The button row: the buttons as wide as their captions need, 8 pixels apart, at least 16 pixels
// in from the window's edges (at our font the design's 4830 twips still hold it).
constexpr int kButtonGapTw = 120, kButtonMarginTw = 240;
}  // namespace

FormRetryAfterError::FormRetryAfterError() : QWidget(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("wandorel"));
  lblL = new QLabel(this);
  lblL->setAlignment(Qt::AlignCenter);
  lblT = new QLabel(this);
  lblT->setAlignment(Qt::AlignCenter);
  PB = new QProgressBar(this);
  PB->setRange(0, 100);
  PB->setTextVisible(false);
  PB->resize(3735 / kTwips, 375 / kTwips);
  cmdRetryNow = new QPushButton(QStringLiteral("Retry Now"), this);
  cmdStopRetrying = new QPushButton(QStringLiteral("Stop Retrying"), this);
  cmdQuit = new QPushButton(QStringLiteral("End Session"), this);
  // The three stay one size: the widest caption's, when the design's is too narrow for it.
  int buttonWidth = 855 / kTwips;
  for (QPushButton* b : {cmdRetryNow, cmdStopRetrying, cmdQuit})
    buttonWidth = std::max(buttonWidth, TextRoom::ButtonWidth(*b));
  for (QPushButton* b : {cmdRetryNow, cmdStopRetrying, cmdQuit}) b->resize(buttonWidth, 615 / kTwips);
  PlaceTwips(lblL, 2220, 240);
  PlaceTwips(lblT, 2205, 720);
  PlaceTwips(PB, 480, 1080);
  PlaceTwips(cmdRetryNow, 480, 1680);
  PlaceTwips(cmdStopRetrying, 1920, 1680);
  PlaceTwips(cmdQuit, 3360, 1680);
  tmrPB = new QTimer(this);
  connect(tmrPB, &QTimer::timeout, this, [this] { tmrPB_Timer(); });
  connect(cmdRetryNow, &QPushButton::clicked, this, [this] { cmdRetryNow_Click(); });
  connect(cmdStopRetrying, &QPushButton::clicked, this, [this] { cmdStopRetrying_Click(); });
  connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
  HoldSize();
  Form_Load();
}

void FormRetryAfterError::PlaceTwips(QWidget* control, int left, int top) {
  control->move(left / kTwips, top / kTwips);
}

void FormRetryAfterError::Form_Load() {
  if (formMain* main = MainForm()) main->setEnabled(false);
  Module1::RetryAnswer.clear();
  PB->setValue(0);
  tmrPB->start(Module1::RetryTickMs);
}

// A shown window is taken down while its text and size change and shown again at its new size,
// around the same centre: a window manager asked to resize a shown fixed window may keep the old
// size for a while, or for good, while the controls are already laid out for the new one, which
// cuts the text at both edges.
void FormRetryAfterError::SetErrorText(const QString& text) {
  const bool shown = isVisible();
  const QPoint centre = frameGeometry().center();
  if (shown) hide();
  lblL->setText(text);
  lblL->adjustSize();
  lblL_Change();
  if (!shown) return;
  move(pos() + centre - frameGeometry().center());
  show();
  raise();
}

void FormRetryAfterError::lblL_Change() {
  const int h = lblL->height() * kTwips, w = lblL->width() * kTwips;
  const int left = lblT->x() * kTwips;
  PlaceTwips(lblT, left, h + 525);
  PlaceTwips(PB, PB->x() * kTwips, h + 885);
  for (QPushButton* b : {cmdRetryNow, cmdStopRetrying, cmdQuit}) PlaceTwips(b, b->x() * kTwips, h + 1485);
  heightTw_ = h + 2985;
  // Wide enough for the text and for the button row with its margins, at any font.
  const int rowTw = (cmdRetryNow->width() + cmdStopRetrying->width() + cmdQuit->width()) * kTwips + 2 * kButtonGapTw;
  widthTw_ = std::max({4830, w + 300, rowTw + 2 * kButtonMarginTw});
  HoldSize();
  for (QWidget* c : {static_cast<QWidget*>(lblL), static_cast<QWidget*>(lblT), static_cast<QWidget*>(PB),
                     static_cast<QWidget*>(cmdStopRetrying)})
    PlaceTwips(c, (widthTw_ - c->width() * kTwips) / 2, c->y() * kTwips);
  // The outer buttons keep their gap from the middle one, whatever their measured widths.
  const int middleLeft = cmdStopRetrying->x() * kTwips, middleRight = middleLeft + cmdStopRetrying->width() * kTwips;
  PlaceTwips(cmdRetryNow, middleLeft - kButtonGapTw - cmdRetryNow->width() * kTwips, cmdRetryNow->y() * kTwips);
  PlaceTwips(cmdQuit, middleRight + kButtonGapTw, cmdQuit->y() * kTwips);
}

// A fixed window: no resize handle or maximise.
void FormRetryAfterError::HoldSize() { setFixedSize(widthTw_ / kTwips, heightTw_ / kTwips); }

void FormRetryAfterError::tmrPB_Timer() {
  PB->setValue(PB->value() + 1);
  lblT->setText(QStringLiteral("Retrying in %1 Seconds").arg((109 - PB->value()) / 10));
  lblT->adjustSize();
  // Centred as its text changes: its width at the layout was that of another text.
  PlaceTwips(lblT, (widthTw_ - lblT->width() * kTwips) / 2, lblT->y() * kTwips);
  if (PB->value() >= 100) {
    tmrPB->stop();
    cmdRetryNow_Click();
  }
}

void FormRetryAfterError::Answer(const QString& answer) {
  Module1::RetryAnswer = answer;
  if (formMain* main = MainForm()) main->setEnabled(true);
  tmrPB->stop();
  emit Answered();
  RetryWindow().Unload();
}

void FormRetryAfterError::cmdRetryNow_Click() { Answer(QStringLiteral("Retry")); }
void FormRetryAfterError::cmdStopRetrying_Click() { Answer(QStringLiteral("Stop Retrying")); }

void FormRetryAfterError::cmdQuit_Click() {
  // The shutdown runs from the event loop; the waiting prompts see Closing and return false.
  tmrPB->stop();
  Module1::Closing = true;
  emit Answered();
  RetryWindow().Unload();
  if (formMain* main = MainForm())
    QMetaObject::invokeMethod(
        main, [main] { main->UnloadMain(); }, Qt::QueuedConnection);
}

void FormRetryAfterError::closeEvent(QCloseEvent* event) {
  // The close box gives up, like "Stop Retrying".
  event->ignore();
  cmdStopRetrying_Click();
}
