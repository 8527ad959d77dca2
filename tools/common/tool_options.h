#pragma once
// Command-line helpers shared by the tools.
#include <QCommandLineParser>
#include <QHostAddress>
#include <QString>
#include <optional>

#include "hash_code.h"

namespace ToolOptions {

struct Endpoint {
  QHostAddress address;
  quint16 port = 0;
};

// "host:port" or "host" (then defaultPort); the host must be an IPv4 address or "localhost".
std::optional<Endpoint> ParseEndpoint(const QString& text, quint16 defaultPort);

// Adds --listen, the "host:port" the tool serves on over protocol ("UDP", "TCP").
void AddListenOption(QCommandLineParser& parser, const QString& protocol, const QString& defaultValue);

// "<program name>: <text>" on standard error; returns 2, the exit code of a tool that cannot run.
int Fail(const QString& text);

// A log line on standard error, with the UTC time in front.
void StderrLog(const QString& line);

// Adds --hash-seed and --hash-mask (8 hex digits each).
void AddHashOptions(QCommandLineParser& parser);

// The keys named on the command line, else those of the settings, else the defaults.
// Writes a line to standard error and returns nullopt when a given value is not 8 hex digits.
std::optional<Hash::HashKeys> HashKeysFromOptions(const QCommandLineParser& parser);

}  // namespace ToolOptions
