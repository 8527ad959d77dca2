#pragma once
// One way of keeping the data server running as a service: a systemd user unit, or a plain
// background process with a pid file. ServiceName picks one and runs one action on it.
#include <QDeadlineTimer>
#include <QString>

#include "service_record.h"
#include "transcript.h"

// How long a started server has to report "READY=1" (service_notify.h). Both ways of keeping the
// service count a start only on that report; a server without it by then is ended and the start
// has failed.
inline constexpr int kStartLimitMs = 15000;

class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  // Each returns true on success; steps, command output and notes go to the transcript.
  virtual bool Install(const ServiceRecord& record) = 0;
  virtual bool Uninstall() = 0;
  virtual bool Start() = 0;
  virtual bool Stop() = 0;
};
