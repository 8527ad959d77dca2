/*
 * Wraps the zone check so that its failures become a "no alert" answer plus a text that the caller
 * collects once.
 */
#include "zone_alert_tester.h"

#include "run_error.h"

ZoneAlertTester::ZoneAlertTester(const QString& zoneFile) : check_(AlertCheck::Variant::Server, zoneFile) {
  check_.SetLoadErrorHandler(
      [this](const QString& text) { pendingError_ = QStringLiteral("Error: Zone file could not be read: ") + text; });
}

bool ZoneAlertTester::IsAlert(double lat, double lon) {
  try {
    return check_.IsAlert(lat, lon);
  } catch (const RunError& e) {
    // Later failures set no new text, so a lasting fault does not fill the log.
    if (!checkFailed_) pendingError_ = QStringLiteral("Error: Zone alert check failed: ") + e.Description();
    checkFailed_ = true;
    check_.ChainText.clear();
    return false;
  }
}

QString ZoneAlertTester::TakeLoadError() {
  QString text;
  text.swap(pendingError_);
  return text;
}
