/*
 * Runs the server as a child process and talks to it over UDP. StartOnFreePorts writes the
 * settings for each port range it tries, then StartOutcome launches through Start and sorts a
 * failure by the standard error text. Log and standard error stay in the temporary folder across
 * restarts, so later checks can see what earlier runs wrote. Kill9, Terminate and WaitForExit use
 * the process unchecked and need an earlier Start; Diagnosis and StatusKb also work without one.
 */
#include "server_process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

ServerProcess::ServerProcess() { QDir().mkpath(Root()); }

// The server has to be gone before the members are destroyed, because the temporary folder it
// writes to is deleted with them.
ServerProcess::~ServerProcess() {
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished(3000);
  }
}

QString ServerProcess::Program() {
  const QString dir = qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath());
  return dir + "/wandorel_server";
}

int ServerProcess::FreePortBase(int units) { return PortRange::FreeBase(units); }

// Each call replaces the whole file. A failed ASSERT_TRUE leaves only this function, so the caller
// carries on. Quotes inside a value are not escaped.
void ServerProcess::WriteSettings(const QList<QPair<QString, QString>>& startup) {
  QFile file(Root() + "/Registry.txt");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (const auto& [key, value] : startup)
    file.write(("\"wandorel browser~Startup~" + key + "\",\"" + value + "\"\r\n").toLatin1());
}

bool ServerProcess::Start(int portBase, int units, const QString& tz) {
  // Replacing the pointer destroys the previous QProcess, which kills a server still running from
  // an earlier start.
  process_ = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("WANDOREL_COMMON_APPDATA", dir_.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("TZ", tz);
  env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
  env.insert("XDG_DATA_HOME", dir_.path() + "/user");
  process_->setProcessEnvironment(env);
  process_->setStandardOutputFile(QProcess::nullDevice());
  // Appending keeps the text of earlier starts, and StartOutcome measures its offset against that.
  process_->setStandardErrorFile(dir_.path() + "/stderr.txt", QIODevice::Append);
  if (fileLimit_ > 0) {
    const rlim_t files = static_cast<rlim_t>(fileLimit_);
    // The modifier runs in the child before the program is loaded, so the test's own limit stays
    // as it is.
    process_->setChildProcessModifier([files] {
      const struct rlimit limit { files, files };
      ::setrlimit(RLIMIT_NOFILE, &limit);
    });
  }
  process_->start(Program(), {});
  if (!process_->waitForStarted(kEventMs)) return false;
  ++starts_;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < kEventMs) {
    // Ports are matched to the child's process ID, and the 10 ms wait below paces the polling.
    if (PortRange::UdpPortsBoundBy(process_->processId(), portBase, units)) return true;
    // Also what brings the process's state up to date without an event loop.
    if (process_->waitForFinished(10) || process_->state() == QProcess::NotRunning) return false;
  }
  // On a timeout the process is left running; the next Start or the destructor ends it.
  return false;
}

int ServerProcess::StartOnFreePorts(int units, const QList<QPair<QString, QString>>& startup) {
  return PortRange::StartOnFreePorts(units, [&](int base) {
    WriteSettings(QList<QPair<QString, QString>>{{"PortBase", QString::number(base)}} + startup);
    return StartOutcome(base, units);
  });
}

PortRange::Start ServerProcess::StartOutcome(int portBase, int units) {
  // Without this offset, "Address in use" from an earlier attempt would make an unrelated failure
  // look like a taken port and cause another try.
  const qsizetype earlier = Stderr().size();  // what earlier starts wrote
  if (Start(portBase, units)) return PortRange::Start::Started;
  return Stderr().mid(earlier).contains("Address in use") ? PortRange::Start::PortTaken : PortRange::Start::Failed;
}

void ServerProcess::Kill9() {
  process_->kill();
  // Waiting here means the old process has normally released its ports before a test starts the
  // next one.
  process_->waitForFinished(kEventMs);
}

std::optional<int> ServerProcess::WaitForExit(int timeoutMs) {
  // waitForFinished also returns false for a process that had already ended, so the state decides
  // whether it is really still running.
  if (!process_->waitForFinished(timeoutMs) && process_->state() != QProcess::NotRunning) return std::nullopt;
  // A server ended by a signal, as after Kill9, has no exit code of its own and gives -1.
  if (process_->exitStatus() != QProcess::NormalExit) return -1;
  return process_->exitCode();
}

std::optional<int> ServerProcess::Terminate(int timeoutMs) {
  process_->terminate();
  return WaitForExit(timeoutMs);
}

QString ServerProcess::Stderr() const {
  QFile file(dir_.path() + "/stderr.txt");
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray ServerProcess::ReadFile(const QString& relToRoot) const {
  QFile file(Root() + "/" + relToRoot);
  // A missing file and an empty one both give an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ServerProcess::LogLines() const {
  return QString::fromUtf8(ReadFile("LogFiles/LogFile.txt")).split("\r\n", Qt::SkipEmptyParts);
}

QString ServerProcess::Diagnosis(int portBase, int units) const {
  QString text;
  const qint64 pid = Pid();
  if (!process_ || process_->state() == QProcess::NotRunning || pid <= 0) {
    text += QStringLiteral("the server is not running");
  } else {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // The question mark stays in the text if the process vanishes before its status can be read.
    QByteArray state = "?";
    if (status.open(QIODevice::ReadOnly))
      for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("State:")) state = line.mid(6).trimmed();
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    const QByteArray waits = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray("?");
    text += QStringLiteral("the server (pid %1) is %2, waiting in %3").arg(pid).arg(state, waits);
  }
  // Who holds each unit port: the server, another process, or nobody.
  const QMultiHash<int, quint64> sockets = PortRange::UdpSocketsByPort();
  // With no running server the set is empty, so any holder found is reported as another process.
  const QSet<quint64> own = pid > 0 ? PortRange::SocketInodesOf(pid) : QSet<quint64>();
  for (int port = portBase; port < portBase + units; ++port) {
    QStringList holders;
    // A port can have several sockets; equal keys lie next to each other in the hash, so the walk
    // stops at the first different key.
    for (auto it = sockets.constFind(port); it != sockets.constEnd() && it.key() == port; ++it)
      holders << (own.contains(it.value()) ? QStringLiteral("the server") : QStringLiteral("another process"));
    text +=
        QStringLiteral("; port %1: %2").arg(port).arg(holders.isEmpty() ? QStringLiteral("free") : holders.join(", "));
  }
  const QStringList log = LogLines();
  // With 20 log lines this starts at index 12; with 5 the difference is negative and is raised to
  // 0.
  text += QStringLiteral("\nlast log lines:\n") + log.mid(std::max<qsizetype>(0, log.size() - 8)).join('\n');
  text += QStringLiteral("\nstandard error:\n") + Stderr();
  return text;
}

// Port 0 lets the system pick a free port, which stays the client's source address even when
// SetServerPort changes the target.
UnitClient::UnitClient(quint16 serverPort) : serverPort_(serverPort) { socket_.bind(QHostAddress::LocalHost, 0); }

void UnitClient::SetServerPort(quint16 serverPort) { serverPort_ = serverPort; }

void UnitClient::Send(const QByteArray& datagram) {
  socket_.writeDatagram(datagram, QHostAddress::LocalHost, serverPort_);
}

QByteArray UnitClient::Receive(int timeoutMs, quint16* fromPort) {
  // A datagram already queued is taken at once. An empty result can mean a timeout or a datagram
  // without content.
  if (!socket_.hasPendingDatagrams() && !socket_.waitForReadyRead(timeoutMs)) return {};
  QHostAddress from;
  quint16 port = 0;
  // The buffer takes the full pending size, since whatever does not fit in a UDP read is lost.
  QByteArray data(static_cast<int>(socket_.pendingDatagramSize()), '\0');
  socket_.readDatagram(data.data(), data.size(), &from, &port);
  if (fromPort) *fromPort = port;
  return data;
}

qint64 ServerProcess::StatusKb(const QByteArray& field) const {
  if (!process_) return -1;
  QFile status(QStringLiteral("/proc/%1/status").arg(process_->processId()));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  // The colon keeps a field from matching a longer name. "VmRSS:   5120 kB" is cut after the
  // colon, trimmed and split at the space, giving 5120.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
  return -1;
}
