/*
 * Lets one process at a time hold a folder, and lets a later one signal the holder. The lock file
 * alone decides who runs; the socket only carries the signal, and its name is derived from the
 * folder, so both sides arrive at the same one. A caller told AlreadyRunning can go on to
 * AskRunningCopyToFront.
 */
#include "shell/instance_guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace {

constexpr int kConnectWaitMs = 2000;

// A socket path must stay short; a long folder gets a name in the system's socket folder.
QString SocketName(const QString& folder) {
  const QString path = folder + QStringLiteral("/") + InstanceGuard::kName() + QStringLiteral(".socket");
  if (path.toUtf8().size() < 100) return path;
  return InstanceGuard::kName() + QLatin1Char('-') +
         QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

}  // namespace

InstanceGuard::InstanceGuard(QString folder) : folder_(std::move(folder)) {}

InstanceGuard::~InstanceGuard() { Release(); }

InstanceGuard::Result InstanceGuard::Acquire() {
  if (!QDir().mkpath(folder_)) return Result::Failed;
  lock_ = std::make_unique<QLockFile>(folder_ + QStringLiteral("/") + kName() + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);  // only a dead owner makes the lock stale
  if (!lock_->tryLock(0)) {
    // Read before the reset, which destroys the lock object and its error.
    const auto error = lock_->error();
    lock_.reset();
    return error == QLockFile::LockFailedError ? Result::AlreadyRunning : Result::Failed;
  }
  server_ = std::make_unique<QLocalServer>();
  const QString name = SocketName(folder_);
  // Done only with the lock held; earlier, it could remove the socket of a running copy.
  QLocalServer::removeServer(name);  // a dead copy's socket
  if (server_->listen(name)) {
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
      // The connection itself is the request; no data is read from it.
      while (QLocalSocket* peer = server_->nextPendingConnection()) {
        peer->deleteLater();
        if (onFront_) onFront_();
      }
    });
  }
  return Result::Acquired;
}

bool InstanceGuard::AskRunningCopyToFront() const {
  QLocalSocket socket;
  socket.connectToServer(SocketName(folder_));
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  socket.disconnectFromServer();
  return true;
}

bool InstanceGuard::Release() {
  // Listening ends before the lock is freed, so the next holder's socket of the same name is not
  // disturbed.
  server_.reset();
  if (!lock_) return false;
  const bool held = lock_->isLocked();
  lock_->unlock();
  lock_.reset();
  return held;
}
