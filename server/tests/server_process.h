#pragma once
// Runs the real wandorel_server for end-to-end tests: a temporary common data folder with a
// "Registry.txt" written by the test, a free port range, the time zone given, headless.
// A bench script starts it the same way (see StartCommandLine()).
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <memory>
#include <optional>

#include "hash_code.h"
#include "port_range.h"

class ServerProcess {
 public:
  ServerProcess();
  ~ServerProcess();

  // "<temp>/wandorel", where Registry.txt, Data/ and LogFiles/ live.
  QString Root() const { return dir_.path() + "/wandorel"; }
  // PortBase with PortBase - 2 .. PortBase + units - 1 free on loopback (TCP and UDP).
  static int FreePortBase(int units);
  // Writes "Registry.txt" with these "Startup" keys of "wandorel browser".
  void WriteSettings(const QList<QPair<QString, QString>>& startup);

  // The program's limit of open files (soft and hard, so it cannot raise it) from the next
  // Start on; 0 leaves the limit as inherited.
  void SetFileLimit(int files) { fileLimit_ = files; }
  // Starts the program and waits until it has bound the unit ports 1..units itself (a test
  // beside this one may hold them). False when it ended first or did not bind in time.
  bool Start(int portBase, int units, const QString& tz = QStringLiteral("EST5"));
  // Writes these settings with a PortBase of free ports and starts the program there. Ports
  // found free can be taken by a test running beside this one before the program binds them:
  // then another range is tried. The port base, or 0 when the program did not start.
  int StartOnFreePorts(int units, const QList<QPair<QString, QString>>& startup);
  // Start, told apart for PortRange::StartOnFreePorts: a port taken by another program is
  // worth a try on another range.
  PortRange::Start StartOutcome(int portBase, int units);
  void Kill9();
  // A wait for the program that is sure to end: far above what a busy machine takes.
  static constexpr int kEventMs = 60000;

  // SIGTERM; the exit code, or nullopt when it did not end in time.
  std::optional<int> Terminate(int timeoutMs = kEventMs);
  std::optional<int> WaitForExit(int timeoutMs);
  QString Stderr() const;
  QByteArray ReadFile(const QString& relToRoot) const;
  QStringList LogLines() const;  // "LogFiles/LogFile.txt" split at CR LF
  // For a failure message: whether the program runs and what it waits in, who holds each unit
  // port, the log's last lines and the standard error.
  QString Diagnosis(int portBase, int units) const;
  // A field of /proc/<pid>/status in kB ("VmHWM", "VmRSS"), or -1.
  qint64 StatusKb(const QByteArray& field) const;
  // The running program's process ID, or 0.
  qint64 Pid() const { return process_ ? process_->processId() : 0; }

  static QString Program();

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> process_;
  int starts_ = 0;
  int fileLimit_ = 0;
};

// A mobile unit on loopback: sends datagrams to one unit port and reads the replies.
class UnitClient {
 public:
  explicit UnitClient(quint16 serverPort);
  // Where the next datagrams go (a server restarted on other ports).
  void SetServerPort(quint16 serverPort);
  void Send(const QByteArray& datagram);
  // The next reply within timeoutMs, or an empty array.
  QByteArray Receive(int timeoutMs = ServerProcess::kEventMs, quint16* fromPort = nullptr);
  QUdpSocket& Socket() { return socket_; }

 private:
  QUdpSocket socket_;
  quint16 serverPort_;
};
