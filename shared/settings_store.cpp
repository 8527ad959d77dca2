/*
 * Answers setting reads from a map loaded once, and on each save merges that map into the file.
 * The public calls take the mutex, then load if needed, check the texts, and either answer or
 * write through WriteMerged. The Display variant lets errors out, while the Server variant
 * swallows RunError. The free functions at the end pass their calls to one process-wide store.
 */
#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include "library.h"
#include "run_error.h"

namespace {

constexpr int kLockWaitMs = 5000;

QString CompositeKey(const QString& app, const QString& section, const QString& key) {
  return app + u'~' + section + u'~' + key;
}

void RequireStorable(const QString& text) {
  if (!IsStorableSettingText(text))
    throw RunError(
        kErrInvalidArgument,
        QStringLiteral("Invalid procedure call or argument (a setting cannot hold a double quote or a line break)"));
}

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The file's map, or an empty map when there is no file. Its errors name the file.
SettingsMap ReadSettingsFile(const QString& path) {
  QFile file(path);
  // A missing file is a normal start with no settings; a file that exists but cannot be opened is
  // an error.
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    throw RunError(kErrPathFileAccess,
                   RunError::DescriptionOf(kErrPathFileAccess) + QStringLiteral(" (%1)").arg(Shown(path)));
  return SettingsMap::Parse(file.readAll(), Shown(path));
}

}  // namespace

SettingsStore::SettingsStore(Variant variant, QString filePath) : variant_(variant), filePath_(std::move(filePath)) {}

QString SettingsStore::GetSettingX(const QString& app, const QString& section, const QString& key, const QString& def) {
  // A read is a save call with readOnly set and the default as the value, so both share the mutex,
  // the loading and the error handling.
  return SaveSettingX(app, section, key, def, true);
}

QString SettingsStore::SaveSettingX(const QString& app, const QString& section, const QString& key,
                                    const QString& value, bool readOnly) {
  // Held for the whole call, including the file work. Run, LoadOnce and WriteMerged rely on it and
  // must not call the public methods, since std::mutex cannot be locked twice by one thread.
  std::lock_guard guard(mutex_);
  if (variant_ == Variant::Display) {
    // Comes before Run because the lock file and the new settings file are both created in this
    // folder.
    Library::MakeDir(QFileInfo(filePath_).path());
    return Run(CompositeKey(app, section, key), value, readOnly);
  }
  try {
    return Run(CompositeKey(app, section, key), value, readOnly);
  } catch (const RunError&) {
    // A read that fails gives an empty string here, not the caller's default.
    return {};
  }
}

void SettingsStore::SaveSettingsX(const QString& app, const QString& section,
                                  const QList<QPair<QString, QString>>& keyValues) {
  std::lock_guard guard(mutex_);
  const auto save = [&] {
    LoadOnce();
    // All pairs are checked before the first is set, so one unusable value leaves the map and the
    // file as they were.
    for (const auto& [key, value] : keyValues) {
      const QString compositeKey = CompositeKey(app, section, key);
      RequireStorable(compositeKey);
      RequireStorable(value);
    }
    for (const auto& [key, value] : keyValues) {
      const QString compositeKey = CompositeKey(app, section, key);
      map_.Set(compositeKey, value);
      savedSinceWrite_.insert(compositeKey);
    }
    WriteMerged();
  };
  if (variant_ == Variant::Display) {
    Library::MakeDir(QFileInfo(filePath_).path());
    save();
    return;
  }
  try {
    save();
  } catch (const RunError&) {
    // Deliberate: the server and the log viewer go on without saving, as they do when a read
    // fails (above); only the display reports a settings file that cannot be written.
  }
}

QString SettingsStore::Run(const QString& compositeKey, const QString& value, bool readOnly) {
  LoadOnce();
  RequireStorable(compositeKey);
  if (readOnly) {
    // A known key is answered from memory, even if another program has changed it in the file
    // since.
    if (map_.Contains(compositeKey)) return map_.Value(compositeKey);
    RequireStorable(value);
    // The default is not entered in savedSinceWrite_, so at the next save a value that the file
    // holds for this key wins over it.
    map_.Set(compositeKey, value);
    return value;
  }
  RequireStorable(value);
  map_.Set(compositeKey, value);
  // Marked before the write: if WriteMerged throws, the mark stays and the next save tries this
  // key again.
  savedSinceWrite_.insert(compositeKey);
  WriteMerged();
  return {};
}

void SettingsStore::LoadOnce() {
  if (loaded_) return;
  map_ = ReadSettingsFile(filePath_);
  // Set only after the file was read and parsed, so a failed load is tried again on the next call.
  loaded_ = true;
}

// Another program may have saved keys since this process loaded the file: start from the file as
// it is now, put back what this process saved, and add the keys only this process knows.
void SettingsStore::WriteMerged() {
  // The lock must span both the reading and the commit. Otherwise two programs could start from
  // the same contents, and the later commit would drop the keys of the earlier one.
  QLockFile lock(filePath_ + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs))
    throw RunError(kErrPathFileAccess, RunError::DescriptionOf(kErrPathFileAccess) +
                                           QStringLiteral(" (%1 is locked)").arg(Shown(filePath_)));
  // Say this process loaded A=1, saved C=3 and read D with default 4, while another program set
  // A=5 and B=2. The merge keeps A=5 and B=2 and adds C=3 and D=4.
  SettingsMap merged = ReadSettingsFile(filePath_);
  for (const QString& key : map_.Keys())
    if (!merged.Contains(key) || savedSinceWrite_.contains(key)) merged.Set(key, map_.Value(key));

  QSaveFile out(filePath_);
  const RunError cannotWrite(
      kErrPathFileAccess, RunError::DescriptionOf(kErrPathFileAccess) + QStringLiteral(" (%1)").arg(Shown(filePath_)));
  if (!out.open(QIODevice::WriteOnly)) throw cannotWrite;
  const QByteArray bytes = merged.Serialize();
  // Until commit succeeds the old file stays in place; a short write throws before that.
  if (out.write(bytes) != bytes.size() || !out.commit()) throw cannotWrite;
  // From here on, a later change to these keys by another program wins until this process saves
  // them again. The map itself does not take over the merged values.
  savedSinceWrite_.clear();
}

namespace Library {

static std::shared_ptr<SettingsStore>& CurrentStore() {
  static std::shared_ptr<SettingsStore> store;
  return store;
}

QString SettingsFilePath() { return GetSpecialFolder(kCommonAppData) + QStringLiteral("/wandorel/Registry.txt"); }

void InitSettings(SettingsStore::Variant variant) {
  CurrentStore() = std::make_shared<SettingsStore>(variant, SettingsFilePath());
}

void UseSettingsStore(std::shared_ptr<SettingsStore> store) { CurrentStore() = std::move(store); }

SettingsStore& Settings() {
  // The returned reference is good only while the store lives, so callers should not keep it
  // across InitSettings or UseSettingsStore.
  if (!CurrentStore()) InitSettings(SettingsStore::Variant::Display);
  return *CurrentStore();
}

QString GetSettingX(const QString& app, const QString& section, const QString& key, const QString& def) {
  return Settings().GetSettingX(app, section, key, def);
}

QString SaveSettingX(const QString& app, const QString& section, const QString& key, const QString& value,
                     bool readOnly) {
  return Settings().SaveSettingX(app, section, key, value, readOnly);
}

QString GetStartup(const QString& key, const QString& def) {
  return GetSettingX(QString::fromLatin1(kApp), QString::fromLatin1(kSection), key, def);
}

void SaveStartup(const QString& key, const QString& value) {
  SaveSettingX(QString::fromLatin1(kApp), QString::fromLatin1(kSection), key, value, false);
}

void SaveStartupMany(const QList<QPair<QString, QString>>& keyValues) {
  Settings().SaveSettingsX(QString::fromLatin1(kApp), QString::fromLatin1(kSection), keyValues);
}

}  // namespace Library
