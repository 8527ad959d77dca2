#pragma once
// What "-i" records for the service: the server program and the environment it must run in
// (data folder, key file), resolved from the environment of the installing user. The desktop
// is not recorded: it is the starting user's (process mode) or the user manager's (systemd).
//
// Record file (process mode), one "name=value" line each: "server", then the environment
// variables as "env:NAME".
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

struct ServiceRecord {
  QString serverPath;                          // absolute
  QList<QPair<QString, QString>> environment;  // name, value

  // The record for serverPath, from this process's environment.
  static ServiceRecord FromEnvironment(const QString& serverPath);

  bool Write(const QString& file) const;
  static std::optional<ServiceRecord> Read(const QString& file);
};

inline constexpr char kServiceName[] = "Wandorel_Service";
