/*
 * Shows a message request as a modal box with one OK button, and installs that sink only where the
 * Qt platform has a screen.
 */
#include "message_box_sink.h"

#include <QGuiApplication>
#include <QMessageBox>

MsgAnswer MessageBoxSink::Show(const MessageRequest& request) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (request.icon) {
    case MsgIcon::Critical:
      icon = QMessageBox::Critical;
      break;
    case MsgIcon::Question:
      icon = QMessageBox::Question;
      break;
    case MsgIcon::Exclamation:
      icon = QMessageBox::Warning;
      break;
    case MsgIcon::Information:
      icon = QMessageBox::Information;
      break;
    case MsgIcon::None:
      break;
  }
  // The text is copied first, because replace() changes its string in place and the request is
  // const.
  QMessageBox box(icon, request.title, QString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QMessageBox::Ok);
  box.exec();
  return MsgAnswer::Ok;
}

void UseMessageBoxesOnDesktop() {
  // Needs the application object to exist, since the platform name is empty before that.
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return;
  SetMessageSink(std::make_shared<MessageBoxSink>());
}
