/*
 * Shows a request in a box that blocks until it is closed, and answers Ok however that happened.
 */
#include "box_message_sink.h"

#include <QMessageBox>

MsgAnswer BoxMessageSink::Show(const MessageRequest& request) {
  QMessageBox box;
  box.setWindowTitle(request.title);
  box.setText(QString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  box.setIcon(request.icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
  box.exec();
  return MsgAnswer::Ok;
}
