#pragma once
// The zone alert check as the packet worker uses it: one answer per position, the chain of
// containing zones, and a load failure reported once.
#include <QString>

class AlertTester {
 public:
  virtual ~AlertTester() = default;
  virtual bool IsAlert(double lat, double lon) = 0;
  // Descriptions of the containing zones, outermost first, each ended by CR LF.
  virtual QString ChainText() const = 0;
  // A text for the log after a zone file failed to load; empty otherwise and on later calls.
  virtual QString TakeLoadError() { return {}; }
};

class NoAlertZones : public AlertTester {
 public:
  bool IsAlert(double, double) override { return false; }
  QString ChainText() const override { return {}; }
};
