#include "user_values.h"

#include <QSettings>

#include "folders.h"

QString UserValuesFilePath() { return Folders::UserConfig() + QStringLiteral("/user-values.ini"); }

// Keys are stored under a group so that names with "/" or spaces stay flat.
static QString StoredKey(const QString& key) {
  return QStringLiteral("values/") + QString::fromLatin1(key.toUtf8().toPercentEncoding());
}

QString GetUserValue(const QString& key, const QString& def) {
  QSettings values(UserValuesFilePath(), QSettings::IniFormat);
  return values.value(StoredKey(key), def).toString();
}

void SetUserValue(const QString& key, const QString& value) {
  QSettings values(UserValuesFilePath(), QSettings::IniFormat);
  values.setValue(StoredKey(key), value);
  values.sync();
}
