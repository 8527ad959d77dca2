#pragma once
// One copy of the display per common folder: a lock file "Wandorel Browser" that a dead copy
// leaves behind is taken over, and a local socket beside it carries a second copy's request
// that the running copy come to the front.
#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class InstanceGuard {
 public:
  enum class Result { Acquired, AlreadyRunning, Failed };

  // folder: where the lock and the socket live (created if missing).
  explicit InstanceGuard(QString folder);
  ~InstanceGuard();

  Result Acquire();
  // Asks the running copy to come to the front; false when it cannot be reached.
  bool AskRunningCopyToFront() const;
  // Called in the running copy when another copy asks.
  void SetOnFrontRequest(std::function<void()> handler) { onFront_ = std::move(handler); }
  // Releases the lock and stops listening; false when the lock was not held.
  bool Release();
  bool Held() const { return lock_ && lock_->isLocked(); }

  static QString kName() { return QStringLiteral("Wandorel Browser"); }

 private:
  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onFront_;
};
