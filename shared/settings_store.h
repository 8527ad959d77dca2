#pragma once
// The settings store shared by the three programs: "Registry.txt" in <common app data>/wandorel.
//
// Each process loads the file once into an ordered map and answers reads from that map; a read
// of a missing key adds it with its default (in memory until the next save). A save writes the
// file anew: under a lock it re-reads the file, applies this process's saved keys and the keys
// it added, and replaces the file through a temporary file, so keys that another program saved
// meanwhile are kept and no reader ever sees a half-written file.
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>

#include "settings_map.h"

// The alert address used while no recipient is set; the display and the data server share it.
inline constexpr char kNoRecipientAddress[] = "alerts@example.invalid";

class SettingsStore {
 public:
  // Display: the display and the log viewer (makes the folder; failures throw RunError).
  // Server: the data server (never throws; a failed call reads "" and saves nothing).
  enum class Variant { Display, Server };

  SettingsStore(Variant variant, QString filePath);

  QString GetSettingX(const QString& app, const QString& section, const QString& key, const QString& def);
  QString SaveSettingX(const QString& app, const QString& section, const QString& key, const QString& value,
                       bool readOnly);
  // Several keys saved in one write of the file, as the same saves one after another would
  // leave it.
  void SaveSettingsX(const QString& app, const QString& section, const QList<QPair<QString, QString>>& keyValues);

  Variant GetVariant() const { return variant_; }
  const QString& FilePath() const { return filePath_; }
  bool SettingsLoaded() const { return loaded_; }

 private:
  QString Run(const QString& compositeKey, const QString& value, bool readOnly);
  void LoadOnce();
  void WriteMerged();

  std::mutex mutex_;
  const Variant variant_;
  const QString filePath_;
  bool loaded_ = false;
  SettingsMap map_;
  QSet<QString> savedSinceWrite_;
};

namespace Library {

inline constexpr char kApp[] = "wandorel browser";
inline constexpr char kSection[] = "Startup";

// The process-wide store at <common app data>/wandorel/Registry.txt. InitSettings is called once
// at program start (tests may call it again to start afresh); Settings() before it makes a
// Display store.
void InitSettings(SettingsStore::Variant variant);
void UseSettingsStore(std::shared_ptr<SettingsStore> store);
SettingsStore& Settings();
QString SettingsFilePath();

QString GetSettingX(const QString& app, const QString& section, const QString& key, const QString& def);
QString SaveSettingX(const QString& app, const QString& section, const QString& key, const QString& value,
                     bool readOnly = false);

// App "wandorel browser", section "Startup".
QString GetStartup(const QString& key, const QString& def);
void SaveStartup(const QString& key, const QString& value);
void SaveStartupMany(const QList<QPair<QString, QString>>& keyValues);

}  // namespace Library
