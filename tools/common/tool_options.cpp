/*
 * Turns command-line text into the endpoints and hash keys a tool runs with, and formats what it
 * prints on standard error. The two Add functions must register their options before the parser
 * processes the arguments; ParseEndpoint and HashKeysFromOptions work on the values found
 * afterwards. Bad input comes back as nullopt, so the caller decides how to end.
 */
#include "tool_options.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include "hash_settings.h"
#include "settings_store.h"

namespace ToolOptions {

// The data server's store variant: it never throws and never writes on a read.
static Hash::HashKeys SettingsHashKeys() {
  Library::InitSettings(SettingsStore::Variant::Server);
  return Hash::KeysFromSettings();
}

std::optional<Endpoint> ParseEndpoint(const QString& text, quint16 defaultPort) {
  QString host = text.trimmed();
  quint16 port = defaultPort;
  const qsizetype colon = host.lastIndexOf(':');
  if (colon >= 0) {
    bool ok = false;
    const uint value = host.mid(colon + 1).toUInt(&ok);
    // "host:" with no digits fails in toUInt, and 65536 is refused before the cast would wrap it
    // to 0. Port 0 passes, so a caller that needs a real port must test for it.
    if (!ok || value > 65535) return std::nullopt;
    port = static_cast<quint16>(value);
    host = host.left(colon);
  }
  if (host == QLatin1String("localhost")) host = QStringLiteral("127.0.0.1");
  QHostAddress address;
  // setAddress reads literal addresses and looks up no names, so "localhost" has to be replaced
  // first.
  if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv4Protocol) return std::nullopt;
  return Endpoint{address, port};
}

void AddListenOption(QCommandLineParser& parser, const QString& protocol, const QString& defaultValue) {
  parser.addOption(
      {"listen", QStringLiteral("Address and %1 port to serve on.").arg(protocol), "host:port", defaultValue});
}

int Fail(const QString& text) {
  QTextStream(stderr) << QCoreApplication::applicationName() << ": " << text << Qt::endl;
  return 2;
}

void StderrLog(const QString& line) {
  QTextStream(stderr) << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) << ' ' << line << Qt::endl;
}

void AddHashOptions(QCommandLineParser& parser) {
  parser.addOption({"hash-seed", "Hash seed, 8 hex digits (default: setting \"Hash Seed\").", "hex"});
  parser.addOption({"hash-mask", "Hash mask, 8 hex digits (default: setting \"Hash Mask\").", "hex"});
}

std::optional<Hash::HashKeys> HashKeysFromOptions(const QCommandLineParser& parser) {
  Hash::HashKeys keys = SettingsHashKeys();
  // Each option given overwrites its own key alone, so the seed can come from the command line
  // while the mask stays that of the settings.
  for (const auto& [name, target] : {std::pair{"hash-seed", &keys.seed}, std::pair{"hash-mask", &keys.mask}}) {
    if (!parser.isSet(name)) continue;
    if (!Hash::ParseHex32(parser.value(name), target) || parser.value(name).size() != 8) {
      QTextStream(stderr) << "--" << name << " needs 8 hex digits\n";
      return std::nullopt;
    }
  }
  return keys;
}

}  // namespace ToolOptions
