/*
 * Checks how the stored unit list becomes unit IDs and how the viewer prepares its folders at
 * start. The parsing cases call UnitIDsOf directly, while the loading cases go through a settings
 * file in the fixture's folder. Failures are observed through the recorded messages and exit
 * codes, since the fixture's hook notes an exit code and lets the test go on.
 */
#include "log_viewer_fixture.h"
#include "log_viewer_start.h"

class UnitIdsTest : public LogViewerFixture {};

TEST_F(UnitIdsTest, UnitListEntries) {
  struct Case {
    const char* mobileUnits;
    QStringList ids;
  };
  // An entry loses its first character, and the ID is at most the next 12: "X0123456789ABcar"
  // gives "0123456789AB".
  const Case cases[] = {
      {"", {}},
      {"~X0123456789AB~", {}},  // a leading "~" is an empty entry: no unit at all
      {"X0123456789ABcar~-00000000BEEF~XAAAAAAAAAAAA~", {"0123456789AB", "00000000BEEF", "AAAAAAAAAAAA"}},
      {"X0123456789AB~~XAAAAAAAAAAAA~", {"0123456789AB"}},  // the empty entry ends the list
      {"X0123456789AB~XAAAAAAAAAAAA", {"0123456789AB"}},    // text after the last "~" is no entry
      {"XABC~", {"ABC"}},                                   // a short entry gives a short ID
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mobileUnits);
    EXPECT_EQ(Module::UnitIDsOf(c.mobileUnits), c.ids);
  }
  QString many;
  for (int i = 0; i < 10000; ++i) many += "X0123456789AB~";
  // 10000 entries go in and 9999 IDs are expected, so the list is cut at that size.
  EXPECT_EQ(Module::UnitIDsOf(many).size(), 9999);
}

TEST_F(UnitIdsTest, LoadsTheStoredListWithoutSavingIt) {
  WriteMobileUnits("X0123456789AB~-00000000BEEF~");
  const QByteArray before = ReadFileBytes(dir_.path() + "/wandorel/Registry.txt");
  EXPECT_EQ(Module::LoadUnitIDs(), QStringList({"0123456789AB", "00000000BEEF"}));
  EXPECT_EQ(ReadFileBytes(dir_.path() + "/wandorel/Registry.txt"), before);
}

TEST_F(UnitIdsTest, NoSettingsFileGivesNoUnits) { EXPECT_TRUE(Module::LoadUnitIDs().isEmpty()); }

// A store that cannot be read is reported once and leaves the viewer with no columns.
TEST_F(UnitIdsTest, UnreadableSettingsAreReportedAndGiveNoUnits) {
  // The same name stored twice makes the settings unreadable, even though both values agree.
  QFile file(dir_.path() + "/wandorel/Registry.txt");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "\"wandorel browser~Startup~Mobile Units\",\"X0123456789AB~\"\r\n"
      "\"wandorel browser~Startup~Mobile Units\",\"X0123456789AB~\"\r\n");
  file.close();
  EXPECT_TRUE(Module::LoadUnitIDs().isEmpty());
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_TRUE(messages_->shown[0].text.startsWith("Error ")) << messages_->shown[0].text.toStdString();
}

TEST_F(UnitIdsTest, PrepareDataPathMakesTheFolders) {
  EXPECT_EQ(LogViewerStart::PrepareDataPath(), dir_.path() + "/wandorel/Data");
  for (const char* folder : {"/wandorel", "/wandorel/LogFiles", "/wandorel/Data"})
    EXPECT_TRUE(QFileInfo(dir_.path() + folder).isDir()) << folder;
  EXPECT_TRUE(fatalExits_.empty());
}

TEST_F(UnitIdsTest, FolderThatCannotBeMadeEndsTheProgram) {
  ASSERT_TRUE(QDir().mkpath(dir_.path() + "/wandorel"));
  // A plain file takes the name of a needed folder, so creating that folder fails whatever rights
  // the user has.
  QFile blocker(dir_.path() + "/wandorel/LogFiles");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  LogViewerStart::PrepareDataPath();
  EXPECT_FALSE(fatalExits_.empty());
  ASSERT_FALSE(messages_->shown.isEmpty());
  EXPECT_TRUE(messages_->shown[0].text.startsWith("Error ")) << messages_->shown[0].text.toStdString();
}
