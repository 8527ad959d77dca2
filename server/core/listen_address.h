#pragma once
// The setting "Listen Address": the IPv4 address that the unit sockets, the display ports and the
// relay socket bind to. Empty or absent (or "0.0.0.0") is every address of the machine; naming one
// lets two data servers share a machine with the same ports, each reported to the relay from its
// own address (the display connects to the address the relay gives and to its own PortBase).
#include <QHostAddress>
#include <QString>
#include <optional>

class LogWriter;

// The IPv4 address of text ("0.0.0.0" for any), or nothing when it is not one.
std::optional<QHostAddress> ParseListenAddress(const QString& text);
// True for every address, a loopback address (all of 127.0.0.0/8 is this machine's) and an
// address of one of the machine's interfaces.
bool IsAddressOfThisMachine(const QHostAddress& address);
// Reads the setting. Any other value than an IPv4 address of this machine is logged and stops the
// start (RunError naming the setting and its value): the setting confines the server, so a typo
// must not open it on every interface.
QHostAddress ReadListenAddress(LogWriter& log);
