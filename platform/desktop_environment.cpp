/*
 * Decides from environment variables alone whether a desktop is there, without trying to connect
 * to it.
 */
#include "desktop_environment.h"

bool HasDesktop(const QProcessEnvironment& environment) {
  const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
  // Tested before the displays, so "offscreen" wins even when DISPLAY is set. The prefix match
  // also accepts options after the name, as in "minimal:x".
  if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"))) return false;
  return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
         !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

const QStringList& DesktopVariables() {
  static const QStringList names = {
      QStringLiteral("DISPLAY"),         QStringLiteral("WAYLAND_DISPLAY"),          QStringLiteral("XAUTHORITY"),
      QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("QT_QPA_PLATFORM")};
  return names;
}
