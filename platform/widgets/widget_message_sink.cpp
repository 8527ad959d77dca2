/*
 * Shows message requests as modal Qt boxes by translating the icon and button set into Qt's values
 * and the result code back into an answer. UseWidgetMessages installs this for the whole program,
 * together with the desktop's beep.
 */
#include "widget_message_sink.h"

#include <QApplication>
#include <QMessageBox>

#include "beeper.h"

namespace {

// None, and a value outside the enumeration, ends at NoIcon after the switch.
QMessageBox::Icon BoxIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Critical:
      return QMessageBox::Critical;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Exclamation:
      return QMessageBox::Warning;
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

// Takes the code that exec() returns. Ok has no case of its own: it shares the default with every
// code not listed, 0 among them.
MsgAnswer AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Cancel:
      return MsgAnswer::Cancel;
    case QMessageBox::Yes:
      return MsgAnswer::Yes;
    case QMessageBox::No:
      return MsgAnswer::No;
    case QMessageBox::Retry:
      return MsgAnswer::Retry;
    default:
      return MsgAnswer::Ok;
  }
}

}  // namespace

// Blocks until the box is closed. The line ends are changed in a copy, so "one\r\ntwo" shows as
// two lines and the request keeps its text.
MsgAnswer WidgetMessageSink::Show(const MessageRequest& request) {
  QMessageBox box(BoxIcon(request.icon), request.title,
                  QString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  BoxButtons(request.buttons));
  return AnswerOf(box.exec());
}

bool OnRealDesktop() {
  const QString platform = QGuiApplication::platformName();
  // The name is empty while no application object exists, so asking too early gives false.
  return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void UseWidgetMessages() {
  SetMessageSink(std::make_shared<WidgetMessageSink>());
  SetBeepHook([] { QApplication::beep(); });
}
