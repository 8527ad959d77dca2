/*
 * Drives the retry prompt through the main form's AskRetryAfterError, which blocks in an event
 * loop until a button, the close box or the countdown answers it. A test therefore schedules its
 * step first and then asks; the step inspects the one shared window and ends the prompt. The
 * prompt count, the tick length and the answer live in Module1, so the fixture resets that data
 * around each test.
 */
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "data/link/link_formats.h"
#include "data/module1_data.h"
#include "data/retry/form_retry_after_error.h"
#include "data/retry/retry_prompt.h"
#include "display_fixture.h"
#include "shell/text_room.h"
#include "test_wait.h"

namespace {

class RetryWindowTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    form_ = &MakeMainForm();
    form_->show();
  }
  // The shared window outlives a single prompt, so it is unloaded here before the base fixture and
  // the data go.
  void TearDown() override {
    RetryWindow().Unload();
    DisplayFixture::TearDown();
    Module1::ResetData();
  }
  // Runs step once the prompt waits.
  static void WhileWaiting(std::function<void(FormRetryAfterError&)> step) {
    // The step is copied into the timer, but what it captures by reference must still exist when
    // it fires. That holds as long as the test is blocked in the prompt by then.
    QTimer::singleShot(20, [step] {
      ASSERT_TRUE(RetryWindow().IsLoaded());
      step(RetryWindow().Get());
    });
  }
  // Every control inside the window at its fixed size, the error text whole, and the buttons as
  // wide as their captions need with 8-pixel gaps between them.
  static void ExpectLaidOut(FormRetryAfterError& w) {
    // Sizes with the suffix Tw are in twips, 15 to a pixel.
    EXPECT_EQ(w.size(), QSize(w.WidthTw() / 15, w.HeightTw() / 15));
    EXPECT_EQ(w.minimumSize(), w.size());
    EXPECT_EQ(w.maximumSize(), w.size());
    for (QWidget* c : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      EXPECT_TRUE(w.rect().contains(c->geometry())) << c->metaObject()->className();
    const QFontMetrics metrics(w.lblL->font());
    for (const QString& line : w.lblL->text().split(QRegularExpression("\r?\n")))
      EXPECT_LE(metrics.horizontalAdvance(line), w.lblL->width()) << line.toStdString();
    for (QPushButton* b : {w.cmdRetryNow, w.cmdStopRetrying, w.cmdQuit})
      EXPECT_GE(b->width(), TextRoom::ButtonWidth(*b)) << b->text().toStdString();
    // QRect::right() is x + width - 1, hence the + 1 before measuring the gap.
    EXPECT_EQ(w.cmdStopRetrying->x() - (w.cmdRetryNow->geometry().right() + 1), 8);
    EXPECT_EQ(w.cmdQuit->x() - (w.cmdStopRetrying->geometry().right() + 1), 8);
    EXPECT_GE(w.cmdRetryNow->x(), 16);
    // The same 16-pixel margin as on the left: a right edge at width - 17 leaves 16 columns free.
    EXPECT_LE(w.cmdQuit->geometry().right(), w.width() - 17);
    EXPECT_NEAR(w.cmdStopRetrying->geometry().center().x(), w.rect().center().x(), 1);
  }
  formMain* form_ = nullptr;
};

TEST_F(RetryWindowTest, CountsPromptsAndRetriesAfterAHundredTicks) {
  // With 1 ms ticks the first two prompts run out by themselves, which counts as a retry and
  // brings the error count to 2.
  Module1::RetryTickMs = 1;
  EXPECT_TRUE(form_->AskRetryAfterError("1", "one"));
  EXPECT_TRUE(form_->AskRetryAfterError("2", "two"));
  QString text;
  // Both start at the opposite of what is expected, so a step that never ran fails the checks
  // below.
  bool mainEnabled = true, windowEnabled = false;
  // Ticks this long keep the window's own timer out of the way while the step calls the tick
  // handler by hand.
  Module1::RetryTickMs = 10000;
  WhileWaiting([&](FormRetryAfterError& w) {
    text = w.lblL->text();
    mainEnabled = form_->isEnabled();
    windowEnabled = w.isEnabled() && w.cmdRetryNow->isEnabled();
    // A shown second lasts ten ticks and is rounded up: one tick leaves 99 of 100 and still reads
    // 10, the tenth leaves 90 and reads 9.
    w.tmrPB_Timer();
    EXPECT_EQ(w.lblT->text(), "Retrying in 10 Seconds");
    for (int i = 1; i < 10; ++i) w.tmrPB_Timer();
    EXPECT_EQ(w.lblT->text(), "Retrying in 9 Seconds");
    w.cmdStopRetrying->click();  // input reaches the window while the main window is disabled
  });
  EXPECT_FALSE(form_->AskRetryAfterError("855712/10061", "message"));
  EXPECT_EQ(text, "Error 855712/10061-3: message");
  EXPECT_FALSE(mainEnabled);
  EXPECT_TRUE(windowEnabled);
  EXPECT_TRUE(form_->isEnabled());
  EXPECT_EQ(Module1::RetryAnswer, "Stop Retrying");
}

TEST_F(RetryWindowTest, LaysItselfOutAroundTheText) {
  FormRetryAfterError& w = RetryWindow().Get();
  for (const QString& text : {QStringLiteral("short"), QString(300, QLatin1Char('W')), QStringLiteral("a\nb\nc\nd")}) {
    w.SetErrorText(text);
    // Everything below the text moves with its height. A label 20 pixels high gives h = 300, so
    // the buttons sit at 1785 and the window is 3285 twips, or 219 pixels, high.
    const int h = w.lblL->height() * 15, width = w.lblL->width() * 15;
    EXPECT_EQ(w.TwipsOf(w.lblT).y(), h + 525);
    EXPECT_EQ(w.TwipsOf(w.PB).y(), h + 885);
    for (QWidget* b : {w.cmdRetryNow, w.cmdStopRetrying, w.cmdQuit}) EXPECT_EQ(w.TwipsOf(b).y(), h + 1485);
    EXPECT_EQ(w.HeightTw(), h + 2985);
    EXPECT_EQ(w.WidthTw(), std::max(4830, width + 300)) << "at our font the button row fits the design's width";
    // Held at that size: a window manager gives a resizable window a handle along its bottom.
    EXPECT_EQ(w.minimumSize(), QSize(w.WidthTw() / 15, w.HeightTw() / 15));
    EXPECT_EQ(w.maximumSize(), w.minimumSize());
    ExpectLaidOut(w);
  }
}

// A font 8 % larger than ours: the buttons grow to their captions and keep their gaps; the long
// text of a refused probe, coming while a prompt shows, resizes the shown window around its centre.
TEST_F(RetryWindowTest, LargerFontAndALongTextWhileShown) {
  const QFont saved = QApplication::font();
  QFont larger = saved;
  // pointSizeF() is -1 for a font whose size was set in pixels.
  if (saved.pointSizeF() > 0)
    larger.setPointSizeF(saved.pointSizeF() * 1.08);
  else
    larger.setPixelSize(saved.pixelSize() * 108 / 100);
  QApplication::setFont(larger);
  QPoint centreBefore, centreAfter;
  QSize shortSize;
  WhileWaiting([&](FormRetryAfterError& w) {
    ExpectLaidOut(w);
    shortSize = w.size();
    centreBefore = w.geometry().center();
    // Scheduled before the second prompt blocks. Its click answers the shared window, so the outer
    // prompt returns false as well.
    WhileWaiting([&](FormRetryAfterError& again) {
      ExpectLaidOut(again);
      centreAfter = again.geometry().center();
      again.cmdStopRetrying->click();
    });
    form_->AskRetryAfterError("855712/10061", LinkFormats::ProbeRefusedMessage("www.example.org"));
  });
  EXPECT_FALSE(form_->AskRetryAfterError("855712/10061", "short"));
  // The font is application-wide and would otherwise reach later tests.
  QApplication::setFont(saved);
  // Allows a pixel of rounding on each axis.
  EXPECT_LE((centreAfter - centreBefore).manhattanLength(), 2);
  // Had no step run, both centres would be (0, 0) and the check above would pass; the size would
  // still be empty.
  EXPECT_FALSE(shortSize.isEmpty());
}

TEST_F(RetryWindowTest, NestedPromptsShareTheWindowAndTheAnswer) {
  bool inner = false;
  int loads = 0;
  WhileWaiting([&](FormRetryAfterError& outerWindow) {
    loads = 1;
    WhileWaiting([&](FormRetryAfterError& innerWindow) {
      // Equal addresses show that the second prompt reused the window instead of loading another.
      if (&innerWindow == &outerWindow)
        loads = 1;
      else
        loads = 2;
      EXPECT_TRUE(innerWindow.lblL->text().startsWith("Error B-2: "));
      innerWindow.cmdRetryNow->click();
    });
    inner = form_->AskRetryAfterError("B", "second");
  });
  // One click on the inner prompt's retry button makes both calls return true.
  EXPECT_TRUE(form_->AskRetryAfterError("A", "first"));
  EXPECT_TRUE(inner);
  EXPECT_EQ(loads, 1);
}

TEST_F(RetryWindowTest, CloseBoxStopsAndEndSessionCloses) {
  WhileWaiting([](FormRetryAfterError& w) { w.close(); });
  EXPECT_FALSE(form_->AskRetryAfterError("C", "close box"));
  EXPECT_EQ(Module1::RetryAnswer, "Stop Retrying");
  EXPECT_TRUE(form_->isEnabled());

  // Quitting also returns false to the caller; what sets it apart from stopping is the Closing
  // flag.
  WhileWaiting([](FormRetryAfterError& w) { w.cmdQuit->click(); });
  EXPECT_FALSE(form_->AskRetryAfterError("Q", "end"));
  EXPECT_TRUE(Module1::Closing);
  // The shutdown follows from the event loop, once no prompt waits.
  EXPECT_TRUE(TestWait::Until([this] { return form_->Unloaded(); }));
  EXPECT_EQ(quits_, 1);
}

}  // namespace
