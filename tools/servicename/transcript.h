#pragma once
// What one run of ServiceName did, in order: the steps, the output of the commands it ran, and
// the outcome. Rewritten to "ServiceName.InstallLog" after each run; its last line is also
// appended to "ServiceName.log".
#include <QString>
#include <QStringList>

class Transcript {
 public:
  void Step(const QString& line) { lines_.append(line); }
  // Output of a command, indented so it stands apart from the steps.
  void Output(const QByteArray& output);
  const QStringList& Lines() const { return lines_; }
  QString Text() const;

  // Writes the transcript to installLog (replaced) and one summary line to log (appended).
  // False when either file cannot be written.
  bool Save(const QString& installLog, const QString& log, const QString& summary) const;

 private:
  QStringList lines_;
};
