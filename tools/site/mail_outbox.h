#pragma once
// Where the mail gateway puts what it accepts. The outbox is an mbox file: every mail is
//   "From wandorel_site " + date (asctime form, UTC) LF
//   "Date: " RFC 2822 date LF, "To: " recipient LF, "Subject: " subject LF,
//   "Content-Type: text/plain; charset=utf-8" LF, LF,
//   the message with CR LF turned into LF and a ">" before any line starting "From ", LF.
// When a sendmail program is named, the same message (without the "From " line) also goes
// to it on standard input: sendmail -i -- recipient.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

struct OutgoingMail {
  QString to;
  QString subject;
  QString message;
};

class MailOutbox : public QObject {
  Q_OBJECT
 public:
  using LogSink = std::function<void(const QString&)>;
  MailOutbox(QString outboxPath, QString sendmailProgram, LogSink log, QObject* parent = nullptr);

  // A recipient we can hand on: no blank, no control character, not starting with "-".
  static bool IsAcceptableRecipient(const QString& to);

  // Appends the mail to the outbox (flushed before it returns) and hands it to sendmail when
  // one is named. False when the outbox cannot be written.
  bool Deliver(const OutgoingMail& mail, const QDateTime& nowUtc);

  static QByteArray MessageText(const OutgoingMail& mail, const QDateTime& nowUtc);

 private:
  void HandToSendmail(const OutgoingMail& mail, const QByteArray& message);

  QString outboxPath_;
  QString sendmailProgram_;
  LogSink log_;
};
