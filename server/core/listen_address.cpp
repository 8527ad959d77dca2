/*
 * Turns the setting's text into a bind address in two steps, syntax first and then presence on
 * this machine, so a failure of either ends in the same log line and RunError.
 */
#include "listen_address.h"

#include <QNetworkInterface>

#include "record_sinks.h"
#include "run_error.h"
#include "settings_store.h"

std::optional<QHostAddress> ParseListenAddress(const QString& text) {
  QHostAddress address;
  if (!address.setAddress(text.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol) return std::nullopt;
  return address;
}

bool IsAddressOfThisMachine(const QHostAddress& address) {
  if (address.protocol() != QAbstractSocket::IPv4Protocol) return false;
  if (address == QHostAddress(QHostAddress::AnyIPv4) || address.isLoopback()) return true;
  return QNetworkInterface::allAddresses().contains(address);
}

QHostAddress ReadListenAddress(LogWriter& log) {
  const QString text = Library::GetStartup(QStringLiteral("Listen Address"), QString());
  if (text.trimmed().isEmpty()) return QHostAddress(QHostAddress::AnyIPv4);
  const auto address = ParseListenAddress(text);
  if (address && IsAddressOfThisMachine(*address)) return *address;
  // A named variable because WriteToLog takes a non-const reference and may empty it; the
  // exception below therefore builds its message from text again.
  QString line = QStringLiteral("Setting \"Listen Address\" not usable: \"%1\"").arg(text);
  log.WriteToLog(line);
  throw RunError(kErrInvalidArgument,
                 QStringLiteral("Setting \"Listen Address\" is \"%1\", which is not an IPv4 address of this machine "
                                "(leave it empty to listen on every address)")
                     .arg(text));
}
