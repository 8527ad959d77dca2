/*
 * Works out the programs' folders from environment variables with fallbacks under the home folder.
 * Most results pass through Ensure, which creates the folder and returns a cleaned path, or an
 * empty one on failure.
 */
#include "folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace Folders {

static QString EnvPath(const char* name) { return qEnvironmentVariable(name); }

static QString Ensure(const QString& path) {
  if (path.isEmpty()) return {};
  if (!QDir().mkpath(path)) return {};
  return QDir::cleanPath(path);
}

QString UserAppData() {
  QString base = EnvPath("XDG_DATA_HOME");
  if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
  return Ensure(base);
}

QString CommonAppData() {
  const QString common = EnvPath("WANDOREL_COMMON_APPDATA");
  // When the variable is set but its folder cannot be made, the result is empty; it does not fall
  // back to the user's folder.
  return common.isEmpty() ? UserAppData() : Ensure(common);
}

QString CommonAppDataPlace() {
  QString place = EnvPath("WANDOREL_COMMON_APPDATA");
  if (place.isEmpty()) place = EnvPath("XDG_DATA_HOME");
  if (place.isEmpty()) place = QDir::homePath() + "/.local/share";
  return QDir::cleanPath(place);
}

QString UserConfig() {
  QString base = EnvPath("XDG_CONFIG_HOME");
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  return Ensure(base + "/wandorel");
}

QString ServiceState() {
  const QString common = CommonAppData();
  if (common.isEmpty()) return {};
  QString base = EnvPath("XDG_STATE_HOME");
  if (base.isEmpty()) base = QDir::homePath() + "/.local/state";
  // Each common folder is a server of its own, with its own record.
  const QByteArray digest =
      QCryptographicHash::hash(QFile::encodeName(common), QCryptographicHash::Sha256).toHex().left(16);
  return Ensure(base + "/wandorel/ServiceName-" + QString::fromLatin1(digest));
}

}  // namespace Folders
