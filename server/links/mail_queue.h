#pragma once
// The alert mail queue: a ring of 16 slots (at most 15 mails wait; a mail that finds the ring
// full is dropped) sent one after another over one TCP connection to the web site's mail
// gateway. Each mail is one AlertMailRequest, no body:
//   "POST /sendmail.php?To=" to "&Subject=" subject "&Message=" message " HTTP/1.1" CR LF
//   "Host:" two blanks, the gateway's host, CR LF
//   CR LF
// with the three values encoded by Library::URL_Convert. Every piece of the gateway's answer
// that arrives releases the next mail on the same connection; the connection is closed when
// an answer finds the ring empty. The answers are not examined; a gateway that does not answer
// at all is treated like one that fails.
#include <QObject>
#include <QString>
#include <array>

#include "record_sinks.h"

class QTcpSocket;
class QTimer;

class MailQueue : public QObject, public AlertMailSink {
  Q_OBJECT
 public:
  static constexpr int kSlots = 16;

  struct Config {
    QString host = QStringLiteral("127.0.0.1");  // the gateway's host
    quint16 port = 18780;
    QString hostHeader;           // written after "Host:"; the "Web Site" value, host[:port] (default: host)
    int retryDelayMs = 5000;      // pause before connecting again after an error or a close
    int answerTimeoutMs = 30000;  // a gateway silent this long after a request counts as an error
  };

  explicit MailQueue(Config config, QObject* parent = nullptr);

  // AlertMailSink: false when the ring is full (the mail is dropped).
  bool QueueMail(const QString& to, const QString& subject, const QString& message) override;
  int Waiting() const { return (MailHead - MailTail + kSlots) % kSlots; }

  static QByteArray AlertMailRequest(const QString& to, const QString& subject, const QString& message,
                                     const QString& host);

 signals:
  void MailSent();  // a request was written on the connection

 private:
  struct Mail {
    QString to, subject, message;
  };
  void Connect();
  void SendMail();
  void SendMailOrClose();  // the next mail on the open connection, or close it when none waits
  void WS_SendMail_Connect();
  void WS_SendMail_DataArrival();
  void WS_SendMail_Error();
  void WS_SendMail_Closed();
  void CloseConnection();

  Config config_;
  std::array<Mail, kSlots> MailSlots;
  int MailHead = 0;  // the slot of the newest mail queued
  int MailTail = 0;  // the slot of the last mail taken for sending
  bool closingByUs_ = false;
  QTcpSocket* socket_;  // WS_SendMail
  QTimer* retry_;
  QTimer* answer_;
};
