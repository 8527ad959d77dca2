/*
 * Each test writes a small zone file into its own temporary folder, points a ZoneAlertTester at it
 * and checks the alert result together with the load error.
 */
#include "zone_alert_tester.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failure here ends only the helper, not the test. The file is closed on return, so its
  // content is complete before the tester reads it.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(ZoneAlertTesterTest, ABrokenZoneFileIsReportedOnceAndAlertsNothing) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/ZoneMenus.txt";
  WriteFile(path, "\"Alerted\"\r\n1,1,\"\",\"Yard\",\"\",\"\",\"\"\r\nnot a vertex line\r\n");
  ZoneAlertTester tester(path);
  EXPECT_FALSE(tester.IsAlert(45.5, -122.25));
  // Taking the error also clears it, so the second check below finds it empty although the file is
  // still broken.
  EXPECT_TRUE(tester.TakeLoadError().startsWith("Error: Zone file could not be read: "));
  EXPECT_FALSE(tester.IsAlert(45.5, -122.25));
  EXPECT_TRUE(tester.TakeLoadError().isEmpty());
}

TEST(ZoneAlertTesterTest, APositionInsideAnAlertedZoneAlertsWithItsChain) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/ZoneMenus.txt";
  // The outline is a square from latitude 45 to 46 and longitude -123 to -122. The point 45.5,
  // -122.5 is its middle, while latitude 40 lies south of it.
  WriteFile(path,
            "\"Alerted\"\r\n1,1,\"\",\"Yard\",\"\",\"\",\"\"\r\n1,45,-123\r\n1,46,-123\r\n1,46,-122\r\n0,45,-122\r\n");
  ZoneAlertTester tester(path);
  EXPECT_TRUE(tester.IsAlert(45.5, -122.5));
  EXPECT_EQ(tester.ChainText(), "Yard\r\n");
  EXPECT_FALSE(tester.IsAlert(40.0, -122.5));
  EXPECT_TRUE(tester.TakeLoadError().isEmpty());
}

}  // namespace
