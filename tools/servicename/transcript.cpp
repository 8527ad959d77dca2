/*
 * Gathers the lines of one run in memory and writes them out on Save, the full text to one file
 * and a dated summary to another.
 */
#include "transcript.h"

#include <QDateTime>
#include <QFile>

void Transcript::Output(const QByteArray& output) {
  // Trimmed as a whole first, so a final newline adds no blank indented line.
  const QString text = QString::fromLocal8Bit(output).trimmed();
  if (text.isEmpty()) return;
  for (const QString& line : text.split('\n')) lines_.append("    " + line.trimmed());
}

QString Transcript::Text() const { return lines_.isEmpty() ? QString() : lines_.join('\n') + '\n'; }

bool Transcript::Save(const QString& installLog, const QString& log, const QString& summary) const {
  QFile transcript(installLog);
  bool ok = transcript.open(QIODevice::WriteOnly | QIODevice::Truncate) && transcript.write(Text().toUtf8()) >= 0;
  QFile history(log);
  const QString line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + " " + summary + "\n";
  // ok stands last so that the log line is written even when the transcript failed.
  ok = history.open(QIODevice::WriteOnly | QIODevice::Append) && history.write(line.toUtf8()) >= 0 && ok;
  return ok;
}
