#pragma once
// The service as a systemd user unit "Wandorel_Service.service", driven by `systemctl --user`
// (WANDOREL_SYSTEMCTL names another systemctl, for tests). The unit file lives in the user's
// systemd folder ($XDG_CONFIG_HOME/systemd/user, else ~/.config/systemd/user).
#include <QStringList>

#include "service_manager.h"

class SystemdManager : public ServiceManager {
 public:
  SystemdManager(Transcript& transcript, QDeadlineTimer deadline);

  bool Install(const ServiceRecord& record) override;
  bool Uninstall() override;
  bool Start() override;
  bool Stop() override;

  // True when a user manager answers within a few seconds.
  static bool UserManagerAnswers();
  static QString UnitFile();
  static QString UnitText(const ServiceRecord& record);

 private:
  struct Result {
    bool ran = false;
    int exitCode = -1;
    QByteArray output;
  };
  static constexpr int kCommandTimeoutMs = 8000;
  Result Systemctl(const QStringList& arguments, bool logOutput = true, int timeoutMs = kCommandTimeoutMs);
  bool IsActive();

  Transcript& transcript_;
  QDeadlineTimer deadline_;
};

// A word of a unit file in systemd's quoting: double quotes, C escapes for \ and ", "%%" for a
// literal %, and (in command lines) "$$" for a literal $.
QString SystemdQuote(const QString& word, bool commandLine);
