/*
 * Appends each mail to an mbox file and, if a sendmail program is set, hands it to that as well.
 * The result of Deliver speaks for the file alone: sendmail runs on in the background after
 * Deliver has returned, and its failures go only to the log.
 */
#include "mail_outbox.h"

#include <QFile>
#include <QLocale>
#include <QProcess>

namespace {

// Header values stay on one line.
QString OneLine(QString text) {
  // A line break in a subject or address would otherwise begin a new header.
  for (QChar& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

MailOutbox::MailOutbox(QString outboxPath, QString sendmailProgram, LogSink log, QObject* parent)
    : QObject(parent),
      outboxPath_(std::move(outboxPath)),
      sendmailProgram_(std::move(sendmailProgram)),
      log_(std::move(log)) {}

bool MailOutbox::IsAcceptableRecipient(const QString& to) {
  if (to.isEmpty() || to.startsWith('-')) return false;
  for (QChar c : to)
    if (c.isSpace() || c.unicode() < 32 || c.unicode() == 127) return false;
  return true;
}

QByteArray MailOutbox::MessageText(const OutgoingMail& mail, const QDateTime& nowUtc) {
  QString body = mail.message;
  body.replace("\r\n", "\n");
  QStringList lines = body.split('\n');
  // A line starting with "From " marks the next message in an mbox file, so such a body line is
  // stored as ">From ".
  for (QString& line : lines)
    if (line.startsWith("From ")) line.prepend('>');
  // The C locale keeps day and month names English on every system. The time must be UTC, since
  // the offset is written as a fixed "+0000".
  const QLocale c = QLocale::c();
  QString text = "Date: " + c.toString(nowUtc, "ddd, dd MMM yyyy HH:mm:ss") + " +0000\n";
  text += "To: " + OneLine(mail.to) + "\n";
  text += "Subject: " + OneLine(mail.subject) + "\n";
  text += "Content-Type: text/plain; charset=utf-8\n\n";
  text += lines.join('\n') + "\n";
  return text.toUtf8();
}

bool MailOutbox::Deliver(const OutgoingMail& mail, const QDateTime& nowUtc) {
  const QByteArray message = MessageText(mail, nowUtc);
  const QByteArray fromLine =
      "From wandorel_site " + QLocale::c().toString(nowUtc, "ddd MMM d HH:mm:ss yyyy").toLatin1() + "\n";
  QFile outbox(outboxPath_);
  // The flush brings out write errors that buffering would hide until the close.
  if (!outbox.open(QIODevice::WriteOnly | QIODevice::Append) || outbox.write(fromLine + message + "\n") < 0 ||
      !outbox.flush()) {
    log_(QStringLiteral("cannot write outbox %1: %2").arg(outboxPath_, outbox.errorString()));
    return false;
  }
  outbox.close();
  log_(QStringLiteral("mail to %1: %2").arg(mail.to, OneLine(mail.subject)));
  if (!sendmailProgram_.isEmpty()) HandToSendmail(mail, message);
  return true;
}

void MailOutbox::HandToSendmail(const OutgoingMail& mail, const QByteArray& message) {
  auto* process = new QProcess(this);
  const QString to = mail.to;
  connect(process, &QProcess::finished, this, [this, process, to](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0)
      log_(QStringLiteral("sendmail for %1 ended with %2").arg(to).arg(code));
    process->deleteLater();
  });
  connect(process, &QProcess::errorOccurred, this, [this, process, to](QProcess::ProcessError error) {
    // A program that could not start never emits finished, so it is logged and deleted here; after
    // a crash finished does both.
    if (error != QProcess::FailedToStart) return;
    log_(QStringLiteral("sendmail for %1 could not start: %2").arg(to, process->errorString()));
    process->deleteLater();
  });
  // "-i" keeps a line with a single dot from ending the message, and "--" ends the options before
  // the address.
  process->start(sendmailProgram_, {"-i", "--", to});
  process->write(message);
  process->closeWriteChannel();
}
