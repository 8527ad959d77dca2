#pragma once
// The service as a plain background process, for machines without a systemd user manager. The
// record, the pid file and the server's own output sit in the user's state folder. It runs
// only once started with "-r", on the desktop of whoever starts it (without a window when
// there is none), and does not start again after a reboot. A pid is only
// signalled while /proc says its program is the recorded server, so a stale pid file never
// ends another program.
#include <sys/types.h>

#include "service_manager.h"

class ProcessManager : public ServiceManager {
 public:
  ProcessManager(QString folder, Transcript& transcript, QDeadlineTimer deadline);

  bool Install(const ServiceRecord& record) override;
  bool Uninstall() override;
  bool Start() override;
  bool Stop() override;

  // How long a SIGTERM is given before SIGKILL.
  static constexpr int kTermGraceMs = 10000;

 private:
  QString File(const char* suffix) const;
  // The record of the installed service; noted in the transcript when there is none.
  std::optional<ServiceRecord> InstalledRecord();
  // The pid of the running recorded server, or 0.
  pid_t RunningPid(const ServiceRecord& record) const;
  bool WaitGone(pid_t pid, const ServiceRecord& record, int ms) const;
  // The server's messages in the end of its output (also the text of a start-up error box, which
  // the server writes out when it is ended), else that end whole.
  QByteArray ServerOutput(const ServiceRecord& record) const;
  static constexpr int kOutputBytes = 4000;
  // Ends a started server that is still our child; how it ended.
  QString EndChild(pid_t pid) const;

  QString folder_;
  Transcript& transcript_;
  QDeadlineTimer deadline_;
};

// The program a pid runs (/proc/<pid>/exe), empty when it is gone.
QString ProgramOfPid(pid_t pid);
// True while pid runs the recorded server.
bool RunsServer(pid_t pid, const ServiceRecord& record);
