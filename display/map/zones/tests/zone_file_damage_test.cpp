// Damaged zone files keep the display going; refused saves leave the file as it was.
#include <cmath>
#include <limits>

#include "library.h"
#include "map/module1_map.h"
#include "zone_fixture.h"

namespace {

class ZoneFileDamageTest : public ZoneFixture {
 protected:
  // Zone k is a strip from latitude k to k + 0.5, so no two touch and each is top-level. Large
  // counts run past latitude 90, which the tests expect the reader to accept, although a newly
  // drawn shape with latitude 91 is refused.
  static QList<ZoneEntry> Zones(int count) {
    QList<ZoneEntry> zones;
    for (int k = 0; k < count; ++k) zones << BoxZone(QString::number(k), 1, k, 0, k + 0.5, 1);
    return zones;
  }
};

// A zone past the 1,024th is shown but has no commands: a right click on it offers none.
TEST_F(ZoneFileDamageTest, RightClickOffersCommandsOnlyForZonesWithMenus) {
  WriteFile(FormatZoneFile("Alerted", Zones(1025)));
  Form().LoadZones();
  // The qualified name is needed because this class's Zones(int) hides the fixture's Zones(),
  // which returns the menu. The count of captions before any offer is the base for the two checks
  // below.
  const qsizetype fixed = Captions(&ZoneFixture::Zones()).size();
  // Order numbers start at 0, so 1024 is the 1,025th zone, the first without commands, and 1023 is
  // the last that adds its five entries.
  Module1::OfferZoneCommands(Module1::kFirstZoneCommand + 8 * 1024, "1024");
  EXPECT_EQ(Captions(&ZoneFixture::Zones()).size(), fixed);
  Module1::OfferZoneCommands(Module1::kFirstZoneCommand + 8 * 1023, "1023");
  EXPECT_EQ(Captions(&ZoneFixture::Zones()).size(), fixed + 5);
  EXPECT_EQ(Captions(&ZoneFixture::Zones()).last(), "&Been To 1023 ?");
}

// A chain of zones nested thousands of levels deep is read whole and written back whole; only the
// first 1,024 zones have menus, and that is said.
TEST_F(ZoneFileDamageTest, DeepChainIsReadAndWrittenWhole) {
  constexpr int kLevels = 3000;
  QList<ZoneEntry> chain;
  for (int level = 1; level <= kLevels; ++level) {
    // The half-width shrinks evenly from 10 at level 1 to 10 / 3000, about 0.0033, at level 3000,
    // so each box lies strictly inside the one before it.
    const double r = 10.0 * (kLevels - level + 1) / kLevels;
    chain << BoxZone(QString::number(level), level, -r, -r, r, r);
  }
  WriteFile(FormatZoneFile("Alerted", chain));
  Form().LoadZones();
  EXPECT_EQ(Module1::ZoneCount, kLevels);
  EXPECT_EQ(Module1::ZoneCommands.size(), 5 * Module1::kMaxZoneMenus);
  QString deepest = QStringLiteral("1");
  for (int level = 2; level <= Module1::kMaxZoneMenus; ++level) deepest += QStringLiteral(".1");
  // The last zone with a menu has order number 1023, so this key is 0x2000 + 8184 + 3, or "3FFB".
  // Its path is a "1" followed by 1,023 times ".1", one part for each level.
  EXPECT_EQ(Module1::ZoneCommands.value(Library::HexPad(0x2000 + 8 * 1023 + 3, 4)).path, deepest);
  EXPECT_EQ(messages_->shown.value(0).text, "The zone file holds 3000 zones; only the first 1024 have menus.");

  Form().mnuZonesChange_Click();
  // The change command rewrites the file with the other top-level type. Comparing all the bytes
  // shows that the 1,976 zones without menus are written back too.
  EXPECT_EQ(FileBytes(), FormatZoneFile("Non-Alert", chain));
  EXPECT_EQ(Module1::ZoneCount, kLevels);
  EXPECT_TRUE(exitCodes_.empty());
}

TEST_F(ZoneFileDamageTest, DisplayGoesOnWithTheZonesReadSoFar) {
  const QByteArray two = FormatZoneFile("Alerted", {BoxZone("A", 1, 0, 0, 1, 1), BoxZone("B", 1, 2, 2, 3, 3)});
  QList<ZoneEntry> level3 = {BoxZone("A", 1, 0, 0, 1, 1), BoxZone("B", 3, 0.2, 0.2, 0.5, 0.5)};
  // Line 4 (a vertex of A) without its longitude, and line 6 garbage: each reported at its own line.
  const auto withLines = [&two](std::initializer_list<std::pair<int, QByteArray>> lines) {
    // Splitting at the line feed leaves the carriage return at the end of each piece, so a
    // replacement gets one of its own. Line numbers count from 1, list positions from 0.
    QList<QByteArray> all = two.split('\n');
    for (const auto& [number, text] : lines) all[number - 1] = text + "\r";
    return all.join('\n');
  };
  // The field zones is the number kept after the load: a zone that breaks off or is wrongly nested
  // ends the reading, and those before it stay. A message alone does not mean damage: 1,025 zones
  // give one, yet keptAsBad is false.
  struct Case {
    const char* name;
    QByteArray bytes;
    int zones;
    QString type;
    QStringList messages;  // a leading part of each message
    bool keptAsBad;
  } cases[] = {
      {"cut inside a vertex line",
       two.left(two.lastIndexOf("\r\n0,") + 5),
       1,
       "Alerted",
       {"Zone file, line 11: the file ends inside a zone"},
       true},
      {"a vertex line without its longitude",
       withLines({{4, "1,0"}, {6, "garbage"}}),
       0,
       "Alerted",
       {"Zone file, line 4: the longitude is missing"},
       true},
      {"a line of garbage",
       withLines({{6, "garbage"}}),
       0,
       "Alerted",
       {"Zone file, line 6: a number was expected, not \"garbage\""},
       true},
      {"a header without its end time",
       withLines({{2, "1,1,\"\",\"A\",\"SMTWTFS\",\"0000\""}}),
       0,
       "Alerted",
       {"Zone file, line 2: the end time is missing"},
       true},
      {"level 3 after 1",
       FormatZoneFile("Alerted", level3),
       1,
       "Alerted",
       {"Internal Error 9703: NestingLevel = 3"},
       true},
      {"first zone at level 2",
       FormatZoneFile("Alerted", {BoxZone("B", 2, 0, 0, 1, 1)}),
       0,
       "Alerted",
       {"Internal Error 9703: NestingLevel = 2"},
       true},
      {"empty file", "", 0, "Alerted", {}, false},
      {"type line alerted", FormatZoneFile("alerted", {BoxZone("A", 1, 0, 0, 1, 1)}), 1, "Non-Alert", {}, false},
      {"1,025 zones",
       FormatZoneFile("Alerted", Zones(1025)),
       1025,
       "Alerted",
       {"The zone file holds 1025 zones; only the first 1024 have menus."},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy left by the case before would make a case that expects none fail.
    QFile::remove(ZonePath() + ".bad");
    messages_->shown.clear();
    WriteFile(c.bytes);
    page_->writes.clear();
    Form().LoadZones();
    EXPECT_EQ(Module1::ZoneCount, c.zones);
    // The page gets one "*" first and then one text for each zone, those without menus included.
    EXPECT_EQ(page_->WritesOf("TxtZL").size(), c.zones + 1);
    EXPECT_EQ(Module1::ZoneType[Module1::kTopZoneType], c.type);
    EXPECT_EQ(Module1::ZoneCommands.size(), 5 * std::min(c.zones, 1024));
    // The display's own alert check reads the same zones without a second box.
    Module1::DisplayAlertCheck().IsAlert(0.1, 0.1);
    // Collected after both the load and the alert check, so a second report of the same damage
    // would make the count too high.
    const QStringList shown = MessageTexts();
    // This must be a fatal check, since the loop below uses the positions in shown to index
    // c.messages.
    ASSERT_EQ(shown.size(), c.messages.size()) << shown.join('|').toStdString();
    for (qsizetype k = 0; k < shown.size(); ++k)
      EXPECT_TRUE(shown[k].startsWith(c.messages[k])) << shown[k].toStdString();

    // The first save keeps a file that did not read whole.
    Form().mnuZonesChange_Click();
    // The copy must hold the damaged bytes exactly, because the save itself writes back only the
    // zones that were read.
    EXPECT_EQ(QFile::exists(ZonePath() + ".bad"), c.keptAsBad);
    if (c.keptAsBad) {
      QFile bad(ZonePath() + ".bad");
      ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
      EXPECT_EQ(bad.readAll(), c.bytes);
    }
    EXPECT_EQ(Module1::ZoneCount, c.zones);
  }
  EXPECT_TRUE(exitCodes_.empty());
}

TEST_F(ZoneFileDamageTest, RefusedSavesLeaveTheFileByteForByte) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    int zonesInFile;
    QList<ZoneVertex> shape;
    QString description;
    bool pending;
    bool loaded;
    const char* message;
  } cases[] = {
      {"a quote", 2, {{0, 0}, {0, 1}, {1, 1}}, "say \"hi\"", false, true, "The zone file was not changed"},
      {"no vertex", 2, {}, "E", false, true, "Zone Edit Canceled"},
      {"two vertices", 2, {{0, 0}, {0, 1}}, "E", false, true, "Zone Edit Canceled"},
      {"NaN", 2, {{0, 0}, {nan, 1}, {1, 1}}, "E", false, true, "Zone Edit Canceled"},
      {"latitude 91", 2, {{0, 0}, {91, 1}, {1, 1}}, "E", false, true, "Zone Edit Canceled"},
      {"a 1,025th zone", 1024, {{0, 0}, {0, 1}, {1, 1}}, "E", false, true, "No more than 1024 zones can be defined."},
      {"a pending shape", 2, {{0, 0}, {0, 1}, {1, 1}}, "E", true, true, "Finish or cancel the zone being drawn first."},
      {"before the first load", 2, {{0, 0}, {0, 1}, {1, 1}}, "E", false, false, "The zones are not loaded yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share the module's state. Without this reset the zones loaded by an earlier case would
    // still count as loaded in the case that skips the load.
    Module1::ZonesLoaded = false;
    const QByteArray bytes = FormatZoneFile("Alerted", Zones(c.zonesInFile));
    WriteFile(bytes);
    if (c.loaded) Form().LoadZones();
    // Drops whatever the load reported, so that the message checked below comes from the refused
    // command.
    messages_->shown.clear();
    Module1::ZoneDescription = c.description;
    Module1::ZoneLat.clear();
    Module1::ZoneLon.clear();
    // The shape is handed over in two parallel lists, one latitude and one longitude for each
    // vertex, so they are cleared and filled together.
    for (const ZoneVertex& v : c.shape) {
      Module1::ZoneLat << v.lat;
      Module1::ZoneLon << v.lon;
    }
    if (c.pending) {
      // A non-empty EditZoneID means that a shape is still being drawn, and that is enough for the
      // command to be refused.
      Module1::EditZoneID = "X";
      Form().mnuZonesDeleteAllZones_Click();  // a command that changes the file
    } else {
      Form().SaveZones("Add", "X");
    }
    EXPECT_EQ(FileBytes(), bytes);
    ASSERT_FALSE(messages_->shown.isEmpty());
    EXPECT_TRUE(MessageTexts().last().startsWith(c.message)) << MessageTexts().last().toStdString();
  }
  EXPECT_TRUE(exitCodes_.empty());
}

}  // namespace
