#pragma once
// Where a data server started as a background process reports that its start is done: an
// abstract datagram socket named in its NOTIFY_SOCKET, read as systemd reads it for a unit of
// Type=notify, so both ways of keeping the service judge a start alike. Only datagrams sent by
// the started process count.
#include <sys/types.h>

#include <QString>

class ReadyListener {
 public:
  ReadyListener();
  ~ReadyListener();
  ReadyListener(const ReadyListener&) = delete;
  ReadyListener& operator=(const ReadyListener&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The value for NOTIFY_SOCKET ("@" and the abstract name).
  const QString& Name() const { return name_; }
  // Waits up to ms for "READY=1" from pid; true once it came (also from an earlier wait).
  bool WaitReady(pid_t pid, int ms);

 private:
  int fd_ = -1;
  QString name_;
  bool ready_ = false;
};
