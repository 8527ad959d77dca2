#include "mail_queue.h"

#include <QTcpSocket>
#include <QTimer>

#include "url_codec.h"

MailQueue::MailQueue(Config config, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      socket_(new QTcpSocket(this)),
      retry_(new QTimer(this)),
      answer_(new QTimer(this)) {
  retry_->setSingleShot(true);
  answer_->setSingleShot(true);
  connect(answer_, &QTimer::timeout, this, &MailQueue::WS_SendMail_Error);
  connect(retry_, &QTimer::timeout, this, &MailQueue::Connect);
  connect(socket_, &QTcpSocket::connected, this, &MailQueue::WS_SendMail_Connect);
  connect(socket_, &QTcpSocket::readyRead, this, &MailQueue::WS_SendMail_DataArrival);
  connect(socket_, &QTcpSocket::errorOccurred, this, &MailQueue::WS_SendMail_Error);
  // A close by the gateway is handled like an error: otherwise the waiting mails would stay.
  connect(socket_, &QTcpSocket::disconnected, this, &MailQueue::WS_SendMail_Closed);
}

QByteArray MailQueue::AlertMailRequest(const QString& to, const QString& subject, const QString& message,
                                       const QString& host) {
  const QString line = QStringLiteral("POST /sendmail.php?To=") + Library::URL_Convert(to) +
                       QStringLiteral("&Subject=") + Library::URL_Convert(subject) + QStringLiteral("&Message=") +
                       Library::URL_Convert(message) + QStringLiteral(" HTTP/1.1\r\nHost:  ") + host +
                       QStringLiteral("\r\n\r\n");
  return line.toLatin1();  // one byte per character, as the settings and the zone file hold the texts
}

bool MailQueue::QueueMail(const QString& to, const QString& subject, const QString& message) {
  if ((MailHead + 1) % kSlots == MailTail) return false;
  MailHead = (MailHead + 1) % kSlots;
  MailSlots[MailHead] = Mail{to, subject, message};
  Connect();
  return true;
}

void MailQueue::Connect() {
  // While a connection is open or being made the mail waits for it; after an error it waits
  // for the pause to end.
  if (socket_->state() != QAbstractSocket::UnconnectedState || retry_->isActive()) return;
  if (MailHead == MailTail) return;
  socket_->connectToHost(config_.host, config_.port);
}

void MailQueue::SendMail() {
  MailTail = (MailTail + 1) % kSlots;
  const Mail& mail = MailSlots[MailTail];
  socket_->write(AlertMailRequest(mail.to, mail.subject, mail.message,
                                  config_.hostHeader.isEmpty() ? config_.host : config_.hostHeader));
  MailSlots[MailTail] = Mail{};
  answer_->start(config_.answerTimeoutMs);
  emit MailSent();
}

void MailQueue::WS_SendMail_Connect() { SendMailOrClose(); }

void MailQueue::WS_SendMail_DataArrival() {
  socket_->readAll();
  answer_->stop();
  SendMailOrClose();
}

void MailQueue::SendMailOrClose() {
  if (MailHead == MailTail)
    CloseConnection();
  else
    SendMail();
}

void MailQueue::CloseConnection() {
  answer_->stop();
  closingByUs_ = true;
  socket_->disconnectFromHost();
}

void MailQueue::WS_SendMail_Closed() {
  if (closingByUs_) {
    closingByUs_ = false;
    Connect();  // a mail queued while the connection was closing
    return;
  }
  WS_SendMail_Error();
}

void MailQueue::WS_SendMail_Error() {
  answer_->stop();
  closingByUs_ = false;
  if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->abort();
  if (MailHead != MailTail && !retry_->isActive()) retry_->start(config_.retryDelayMs);
}
