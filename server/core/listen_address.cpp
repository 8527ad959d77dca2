#include "listen_address.h"

#include "record_sinks.h"
#include "settings_store.h"

std::optional<QHostAddress> ParseListenAddress(const QString& text) {
  QHostAddress address;
  if (!address.setAddress(text.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol) return std::nullopt;
  return address;
}

QHostAddress ReadListenAddress(LogWriter& log) {
  const QString text = Library::GetStartup(QStringLiteral("Listen Address"), QStringLiteral("0.0.0.0"));
  if (const auto address = ParseListenAddress(text)) return *address;
  QString line = QStringLiteral("Setting \"Listen Address\" not usable: \"%1\"").arg(text);
  log.WriteToLog(line);
  return QHostAddress(QHostAddress::AnyIPv4);
}
