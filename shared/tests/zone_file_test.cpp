// The zone file writer: refusals leave the file as it was, and a writer killed at any moment
// leaves a file that reads whole.
#include "zone_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <cmath>
#include <limits>

#include "alert_check.h"
#include "temp_app_data.h"
#include "test_wait.h"
#include "zone_file_versions.h"

namespace {

class ZoneFileWriterTest : public TempAppData {
 protected:
  QString File() const { return Path("ZoneMenus.txt"); }
};

// A zone the writer accepts as it stands; the tests spoil copies of it in one respect each. A
// first zone has to be at level 1, hence the default.
ZoneEntry Triangle(const QString& description, int level = 1) {
  ZoneEntry z;
  z.nestingLevel = level;
  z.description = description;
  z.vertices = {{0, 0}, {0, 1}, {1, 1}};
  return z;
}

TEST_F(ZoneFileWriterTest, RefusedZonesLeaveTheFileByteForByte) {
  const QByteArray before = FormatZoneFile("Alerted", {Triangle("A")});
  WriteBytes("ZoneMenus.txt", before);
  ZoneEntry noVertex = Triangle("B");
  noVertex.vertices.clear();
  ZoneEntry nan = Triangle("B");
  // One bad coordinate in one vertex must be enough to refuse the whole file.
  nan.vertices[1].lon = std::numeric_limits<double>::quiet_NaN();
  ZoneEntry wideAux = Triangle("B");
  // The euro sign, a character that Latin-1 does not have.
  wideAux.aux = QString::fromUtf8("\xe2\x82\xac");
  // Each row breaks one rule. Levels may go only one deeper at a time, so 3 after 1 is refused.
  // Some rows start with a good zone, which shows that nothing is written before all zones have
  // been checked.
  struct Case {
    const char* name;
    QString type;
    QList<ZoneEntry> zones;
  } cases[] = {
      {"quote", "Alerted", {Triangle("say \"hi\"")}},
      {"CR", "Alerted", {Triangle("a\rb")}},
      {"LF", "Alerted", {Triangle("a\nb")}},
      {"outside Latin-1", "Alerted", {wideAux}},
      {"quote in the type line", "Alert\"ed", {}},
      {"no vertex", "Alerted", {Triangle("A"), noVertex}},
      {"NaN", "Alerted", {nan}},
      {"first zone at level 2", "Alerted", {Triangle("A", 2)}},
      {"level 3 after 1", "Alerted", {Triangle("A"), Triangle("B", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    EXPECT_FALSE(SaveZoneFile(File(), c.type, c.zones, &error));
    EXPECT_TRUE(error.startsWith("The zone file was not written: ")) << error.toStdString();
    EXPECT_EQ(ReadBytes("ZoneMenus.txt"), before);
  }
  QString error;
  // After all the refusals a good save still replaces the file; this accented letter does exist in
  // Latin-1.
  EXPECT_TRUE(SaveZoneFile(File(), "Non-Alert", {Triangle(QString::fromUtf8("caf\xc3\xa9"))}, &error));
  EXPECT_EQ(ReadBytes("ZoneMenus.txt"), FormatZoneFile("Non-Alert", {Triangle(QString::fromUtf8("caf\xc3\xa9"))}));
  // A folder that is not there: the write fails and says so.
  EXPECT_FALSE(SaveZoneFile(Path("missing/ZoneMenus.txt"), "Alerted", {}, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(ZoneFileWriterTest, KilledWriterLeavesOneOfTheSavedVersions) {
  // QProcess and applicationDirPath need an application object.
  TestWait::EnsureCoreApp();
  QSet<QByteArray> versions;
  // Formats the versions here as well, so that the file left behind can be compared as a whole
  // with each of them.
  for (int v = 0; v < kZoneFileVersions; ++v)
    versions.insert(FormatZoneFile(ZoneFileVersionType(v), ZoneFileVersion(v)));
  // The environment variable names the folder of the helper program when that is not the test's
  // own.
  const QString helper =
      qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) + "/zone_save_loop";
  ASSERT_TRUE(QFile::exists(helper)) << helper.toStdString();

  int loads = 0;
  // Each round starts on the file that the killed writer of the round before left behind.
  for (int kill = 0; kill < 6; ++kill) {
    SCOPED_TRACE(kill);
    QProcess writer;
    writer.start(helper, {File()});
    ASSERT_TRUE(writer.waitForStarted(TestWait::kEventMs));
    ASSERT_TRUE(writer.waitForReadyRead(TestWait::kEventMs));  // the first save is under way
    // The running time grows from 150 to 350 ms over the rounds, so that the kills do not all come
    // at the same moment of a save.
    QElapsedTimer running;
    running.start();
    // The data server's check reads the file while it is being replaced: for a while, and a few
    // times at least however slow the machine.
    for (const int before = loads; running.elapsed() < 150 + 40 * kill || loads < before + 3;) {
      // A new object each time, so that the file is read again and not answered from an earlier
      // load.
      AlertCheck check(AlertCheck::Variant::Server, File());
      // Called to make the check load the file; the answer itself is not tested.
      check.IsAlert(45.5, -122.6);
      ASSERT_TRUE(check.LoadError().isEmpty()) << check.LoadError().toStdString();
      ASSERT_NE(check.ZoneTree(), nullptr);
      // A file cut short could still parse, so the tree must also have its one top-level zone.
      ASSERT_EQ(check.ZoneTree()->children.size(), 1u);
      ++loads;
    }
    writer.kill();  // SIGKILL
    ASSERT_TRUE(writer.waitForFinished(TestWait::kEventMs));
    // The killed writer had no chance to tidy up, so whatever is in the file now must already be
    // one complete version.
    EXPECT_TRUE(versions.contains(ReadBytes("ZoneMenus.txt")));
  }
  EXPECT_GT(loads, 6);
}

}  // namespace
