#pragma once
// "Registry.txt": one line per setting, in map order:
//   "<App>~<Section>~<Key>","<Value>" CR LF
// Nothing is escaped, so neither field may hold a double quote, CR or LF. One byte per
// character (Latin-1). Lines ending in LF alone are read as well.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// An ordered map from composite key to value: insertion order; a reassigned key keeps its place.
class SettingsMap {
 public:
  bool Contains(const QString& key) const { return values_.contains(key); }
  QString Value(const QString& key) const { return values_.value(key); }
  void Set(const QString& key, const QString& value);
  // RunError(457) when the key is there already.
  void Add(const QString& key, const QString& value);
  const QStringList& Keys() const { return order_; }
  qsizetype Size() const { return order_.size(); }

  // Parses the file's bytes; RunError on an unreadable line or a key that occurs twice, its text
  // naming the line of fileName (and the key).
  static SettingsMap Parse(const QByteArray& bytes, const QString& fileName = QStringLiteral("the settings file"));
  QByteArray Serialize() const;

 private:
  QStringList order_;
  QHash<QString, QString> values_;
};

// False when text holds a double quote, CR or LF (it cannot be stored).
bool IsStorableSettingText(const QString& text);
