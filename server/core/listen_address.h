#pragma once
// The setting "Listen Address": the IPv4 address that the unit sockets, the display ports and the
// relay socket bind to. The default "0.0.0.0" is every address of the machine; naming one lets
// two data servers share a machine with the same ports, each reported to the relay from its own
// address (the display connects to the address the relay gives and to its own PortBase).
#include <QHostAddress>
#include <QString>
#include <optional>

class LogWriter;

// The IPv4 address of text ("0.0.0.0" for any), or nothing when it is not one.
std::optional<QHostAddress> ParseListenAddress(const QString& text);
// Reads the setting; a value that is no IPv4 address is logged and leaves every address.
QHostAddress ReadListenAddress(LogWriter& log);
