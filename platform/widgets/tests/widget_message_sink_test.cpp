/*
 * Drives real message boxes without a user and checks the answer that comes back. Since Show
 * blocks until its box closes, the button press is scheduled beforehand and runs inside the box's
 * own event loop.
 */
#include "widget_message_sink.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "test_gui_app.h"

namespace {

// Shows a box and presses the given button as soon as the box is up.
MsgAnswer ShowAndPress(MsgButtons buttons, QMessageBox::StandardButton press) {
  TestWait::EnsureGuiApp();
  // Must be queued before Show, as nothing after that call runs while the box is open.
  QTimer::singleShot(0, [press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box that lacks the wanted button is closed all the same, so a wrong button set fails the
    // comparison or ends the wait instead of hanging the test.
    if (box && box->button(press))
      box->button(press)->click();
    else if (box)
      box->done(-1);
  });
  WidgetMessageSink sink;
  return sink.Show(
      MessageRequest{QStringLiteral("line one\r\nline two"), QStringLiteral("title"), buttons, MsgIcon::Question});
}

}  // namespace

TEST(WidgetMessageSink, AnswersWithTheButtonPressed) {
  struct Case {
    MsgButtons buttons;
    QMessageBox::StandardButton press;
    MsgAnswer answer;
  };
  // Each button set appears at least once, though not with each of its buttons.
  const Case cases[] = {
      {MsgButtons::Ok, QMessageBox::Ok, MsgAnswer::Ok},
      {MsgButtons::OkCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
      {MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
      {MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
      {MsgButtons::YesNoCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
      {MsgButtons::RetryCancel, QMessageBox::Retry, MsgAnswer::Retry},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowAndPress(c.buttons, c.press), c.answer) << int(c.press);
}

TEST(WidgetMessageSink, OffscreenIsNoRealDesktop) {
  TestWait::EnsureGuiApp();
  EXPECT_FALSE(OnRealDesktop());
}
