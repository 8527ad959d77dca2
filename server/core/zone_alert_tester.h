#pragma once
// The server's zone alert check over "ZoneMenus.txt", read once at the first check. A zone
// file that fails to load, or a check that fails, is reported once for the log and then
// counts as "no alert"; it never stops the worker.
#include <QString>

#include "alert_check.h"
#include "alert_tester.h"

class ZoneAlertTester : public AlertTester {
 public:
  explicit ZoneAlertTester(const QString& zoneFile);
  bool IsAlert(double lat, double lon) override;
  QString ChainText() const override { return check_.ChainText; }
  QString TakeLoadError() override;

 private:
  AlertCheck check_;
  QString pendingError_;
  bool checkFailed_ = false;
};
