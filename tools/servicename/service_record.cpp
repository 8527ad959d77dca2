/*
 * Builds the record of an install and carries it to disk and back as UTF-8 text. Write and Read
 * must agree on the line format, since a later run knows the server only from that file.
 */
#include "service_record.h"

#include <QFile>
#include <QFileInfo>

#include "folders.h"
#include "secret_box.h"

ServiceRecord ServiceRecord::FromEnvironment(const QString& serverPath) {
  ServiceRecord record;
  record.serverPath = QFileInfo(serverPath).absoluteFilePath();
  // No desktop here: whether the server shows its window is settled where it starts.
  record.environment = {{"WANDOREL_COMMON_APPDATA", Folders::CommonAppData()},
                        {"WANDOREL_KEY_FILE", QFileInfo(SecretBox::KeyFilePath()).absoluteFilePath()}};
  return record;
}

bool ServiceRecord::Write(const QString& file) const {
  QString text = "server=" + serverPath + "\n";
  for (const auto& [name, value] : environment) text += "env:" + name + "=" + value + "\n";
  QFile out(file);
  // The size is compared in UTF-8 bytes, which can be more than the characters of text.
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text.toUtf8()) == text.toUtf8().size();
}

std::optional<ServiceRecord> ServiceRecord::Read(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  ServiceRecord record;
  for (const QString& line : QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts)) {
    // Only the first "=" divides, so values may contain more: "env:A=b=c" gives the variable A
    // with the value "b=c".
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) continue;
    const QString name = line.left(eq), value = line.mid(eq + 1);
    if (name == "server")
      record.serverPath = value;
    else if (name.startsWith("env:"))
      record.environment.append({name.mid(4), value});
  }
  // A record that names no server is no use to a caller and counts as none.
  if (record.serverPath.isEmpty()) return std::nullopt;
  return record;
}
