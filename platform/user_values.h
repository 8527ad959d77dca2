#pragma once
// Per-user values (the display's "Main Window Handle"): a small file in the user's
// configuration folder, "user-values.ini".
#include <QString>

QString UserValuesFilePath();
QString GetUserValue(const QString& key, const QString& def);
void SetUserValue(const QString& key, const QString& value);
