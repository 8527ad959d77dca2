// The zone file read into the tree, menus and page list, and rewritten with one change.
#include <QFileInfo>

#include "library.h"
#include "shell/module1.h"
#include "zone_fixture.h"

namespace {

// A zone reduced to what the save cases compare: its name and its level, in file order. The
// defaulted comparison lets whole vectors be compared at once.
struct ZoneSummary {
  QString name;
  int level;
  bool operator==(const ZoneSummary&) const = default;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// ZoneSummary. A failure then prints a zone as "B@2".
void PrintTo(const ZoneSummary& z, std::ostream* os) { *os << z.name.toStdString() << "@" << z.level; }

class ZoneFileEditTest : public ZoneFixture {
 protected:
  // A (0..10) holds B (3..9), which holds C (5..8); D (20..30) keeps its own aux and times.
  QList<ZoneEntry> Base() const {
    ZoneEntry d = BoxZone("D", 1, 20, 20, 30, 30);
    d.aux = "aux-d";
    d.daysMask = "S-----S";
    d.startHHMM = "0830";
    d.endHHMM = "0230";
    return {BoxZone("A", 1, 0, 0, 10, 10), BoxZone("B", 2, 3, 3, 9, 9), BoxZone("C", 3, 5, 5, 8, 8), d};
  }
  // Puts a shape where SaveZones picks it up. Only the description and vertices are set, not days
  // or times. An entry without vertices, as in the "Del" cases, leaves both lists empty.
  void SetCurrentShape(const ZoneEntry& z) {
    Module1::ZoneDescription = z.description;
    Module1::ZoneLat.clear();
    Module1::ZoneLon.clear();
    for (const ZoneVertex& v : z.vertices) {
      Module1::ZoneLat << v.lat;
      Module1::ZoneLon << v.lon;
    }
  }
  // Parses the file from disk with a new reader instead of looking at the tree in memory, so the
  // test sees what was really written.
  QList<ZoneEntry> ReadBack(QString* type) {
    ZoneFileReader reader(FileBytes());
    QList<ZoneEntry> zones;
    EXPECT_TRUE(reader.ReadTypeLine(type));
    while (!reader.AtEnd()) {
      ZoneEntry z;
      EXPECT_TRUE(reader.ReadZone(&z)) << reader.Error().toStdString();
      zones << z;
    }
    return zones;
  }
};

TEST_F(ZoneFileEditTest, EachSaveRewritesTheFileAndEveryReaderAgrees) {
  // A target is "X" for the top level, followed by the zone's path: "X.1" is A and "X.1.1" is B.
  // "Add" names the parent, "Mod" and "Del" the zone itself, and deleting a zone takes its
  // subzones along. "Dummy" adds nothing but still has the file rewritten.
  struct Case {
    const char* action;
    const char* target;
    ZoneEntry shape;
    std::vector<ZoneSummary> expected;
  } cases[] = {
      {"Add", "X", BoxZone("E", 0, 40, 40, 50, 50), {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}, {"E", 1}}},
      // A new subzone goes after the parent's subzones and theirs.
      {"Add", "X.1", BoxZone("E", 0, 1, 6, 2.5, 9), {{"A", 1}, {"B", 2}, {"C", 3}, {"E", 2}, {"D", 1}}},
      {"Mod", "X.1.1", BoxZone("B2", 0, 3, 3, 9.5, 9.5), {{"A", 1}, {"B2", 2}, {"C", 3}, {"D", 1}}},
      {"Del", "X.1", {}, {{"D", 1}}},
      {"Del", "X.1.1", {}, {{"A", 1}, {"D", 1}}},
      {"Add", "Dummy", {}, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}}},
      {"Add", "X.1.1", BoxZone("E", 0, 8.5, 8.5, 8.9, 8.9), {{"A", 1}, {"B", 2}, {"C", 3}, {"E", 3}, {"D", 1}}},
      // Targets that name no zone change nothing.
      {"Del", "X.01", {}, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}}},
      {"Del", "X.1.", {}, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}}},
      {"Mod", "X.3", BoxZone("E", 0, 40, 40, 50, 50), {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}}},
      {"Add", "X.2.1", BoxZone("E", 0, 21, 21, 22, 22), {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.target);
    WriteFile(FormatZoneFile("Alerted", Base()));
    Form().LoadZones();
    SetCurrentShape(c.shape);
    page_->writes.clear();
    Form().SaveZones(c.action, c.target);

    QString type;
    const QList<ZoneEntry> zones = ReadBack(&type);
    std::vector<ZoneSummary> got;
    for (const ZoneEntry& z : zones) got.push_back({z.description, z.nestingLevel});
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(type, "Alerted");
    // D is never the zone being edited, so its own aux text, days and times must come through
    // every save, whatever the shared values hold.
    for (const ZoneEntry& z : zones) {
      if (z.description != "D") continue;
      EXPECT_EQ(z.aux, "aux-d");
      EXPECT_EQ(z.daysMask, "S-----S");
      EXPECT_EQ(z.startHHMM + z.endHHMM, "08300230");
    }
    const QStringList list = page_->WritesOf("TxtZL");
    // The list must come from the save's own reload, since the writes were cleared just before it:
    // "*" and then one text for each zone.
    ASSERT_EQ(list.size(), qsizetype(zones.size() + 1));
    EXPECT_EQ(list[0], "*");

    // A point near each zone's lower-left corner lies in it and in none of its subzones: both
    // checks find it, and the display's ZoneID is that zone's command base.
    AlertCheck server(AlertCheck::Variant::Server, ZonePath());
    AlertCheck& display = Module1::DisplayAlertCheck();
    for (qsizetype k = 0; k < zones.size(); ++k) {
      const ZoneEntry& z = zones[k];
      // BoxZone puts opposite corners at vertices 0 and 2, so this goes a tenth of the way in. For
      // B, 3 to 9, it gives 3.6, which is short of C's edge at 5.
      const double lat = z.vertices[0].lat + 0.1 * (z.vertices[2].lat - z.vertices[0].lat);
      const double lon = z.vertices[0].lon + 0.1 * (z.vertices[2].lon - z.vertices[0].lon);
      const bool alert = display.IsAlert(lat, lon);
      // Alerting alternates with depth. Under an "Alerted" top level the odd levels alert and the
      // even ones do not, so a point in B alone is quiet and one in C alerts.
      EXPECT_EQ(alert, z.nestingLevel % 2 == 1) << k;
      EXPECT_EQ(server.IsAlert(lat, lon), alert) << k;
      EXPECT_EQ(display.DeepestName, z.description);
      // Here k is the zone's place in the file, so the third zone has base 0x2010, and its command
      // at offset 3 must carry the same order number.
      const QString base = Library::HexPad(0x2000 + 8 * int(k), 4);
      EXPECT_EQ(display.DeepestID, base);
      const auto command = Module1::ZoneCommands.value(Library::HexPad(0x2000 + 8 * int(k) + 3, 4));
      EXPECT_EQ(command.description, z.description);
      EXPECT_EQ(command.serial, k);
    }
  }
  EXPECT_TRUE(exitCodes_.empty());
}

TEST_F(ZoneFileEditTest, PathsOrderNumbersAndPageListOfOneLoad) {
  QList<ZoneEntry> zones;
  // All six boxes are the same, so the tree can only come from the levels: the second 1 starts
  // path "2", and the 2 and 3 after it become "2.1" and "2.1.1". Each zone is named by its
  // position, 0 to 5.
  for (int level : {1, 2, 2, 1, 2, 3}) zones << BoxZone(QString::number(zones.size()), level, 0, 0, 1, 1);
  zones[0].vertices = {{37.5, -122.25}, {37.5, -122}, {38, -122}};
  WriteFile(FormatZoneFile("Alerted", zones));
  Form().LoadZones();
  QStringList paths;
  for (int k = 0; k < 6; ++k) paths << Module1::ZoneCommands.value(Library::HexPad(0x2000 + 8 * k + 2, 4)).path;
  EXPECT_EQ(paths, QStringList({"1", "1.1", "1.2", "2", "2.1", "2.1.1"}));
  EXPECT_EQ(Module1::MenuBase, 8);

  const QStringList list = page_->WritesOf("TxtZL");
  ASSERT_EQ(list.size(), 7);
  // The first letter tells whether the zone alerts. Each vertex then follows a "T", with latitude
  // and longitude as a sign or blank, three digits and six decimals, and an "F" ends the list.
  EXPECT_EQ(list[1], "TT 037.500000-122.250000T 037.500000-122.000000T 038.000000-122.000000F");
  QString flags;
  for (int k = 1; k <= 6; ++k) flags += list[k][0];
  EXPECT_EQ(flags, "TFFTFT");

  WriteFile(FormatZoneFile("Non-Alert", zones));
  page_->writes.clear();
  Form().LoadZones();
  flags.clear();
  for (const QString& text : page_->WritesOf("TxtZL").mid(1)) flags += text[0];
  // The same levels under the other top-level type turn every flag round.
  EXPECT_EQ(flags, "FTTFTF");
}

TEST_F(ZoneFileEditTest, MissingFileIsCreatedAndAnyOtherTypeReadsAsNonAlert) {
  Form().LoadZones();
  EXPECT_EQ(FileBytes(), "\"Alerted\"\r\n");
  EXPECT_EQ(noZones_().Caption(), "( No Alerted Zones Defined)");
  EXPECT_EQ(add_().Caption(), "Add New Alerted Zone 1");
  EXPECT_FALSE(deleteAll_().Enabled());

  WriteFile("\"Non-Alert\"\r\n");
  page_->writes.clear();
  Form().LoadZones();
  EXPECT_EQ(noZones_().Caption(), "( No Non-Alert Zones Defined)");
  EXPECT_EQ(add_().Caption(), "Add New Non-Alert Zone 1");
  EXPECT_EQ(change_().Caption(), "Change Top-Level Zone(s) to Alerted");
  EXPECT_EQ(page_->WritesOf("TxtZL"), QStringList{"*"});

  // The type is compared with its case, so "alerted" counts as "Non-Alert". The next save writes
  // that reading into the file, and no message is shown.
  WriteFile(FormatZoneFile("alerted", {BoxZone("A", 1, 0, 0, 1, 1)}));
  Form().LoadZones();
  EXPECT_TRUE(deleteAll_().Enabled());
  EXPECT_EQ(Module1::ZoneType[Module1::kTopZoneType], "Non-Alert");
  Form().SaveZones("Add", "Dummy");
  EXPECT_TRUE(FileBytes().startsWith("\"Non-Alert\"\r\n1,1,"));
  EXPECT_TRUE(MessageTexts().isEmpty());
}

}  // namespace

namespace {

TEST_F(ZoneFileEditTest, ShippedDemoFileReadsWholeAroundTheSimulatedTracks) {
  // The folder can be set through the environment; otherwise the test program's own folder is
  // used.
  const QString shipped =
      qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) + "/ZoneMenus_Demo.txt";
  QFile demo(shipped);
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly)) << shipped.toStdString();
  // The test works on a copy in the temporary folder, so the shipped file is only read.
  WriteFile(demo.readAll());
  Form().LoadZones();
  EXPECT_TRUE(MessageTexts().isEmpty());
  EXPECT_FALSE(Module1::ZoneFileDamaged);
  EXPECT_EQ(Module1::ZoneCount, 4);
  // The simulator's units start around 45.52, -122.68: inside the nested demo zones.
  AlertCheck server(AlertCheck::Variant::Server, ZonePath());
  // Three zones deep is an odd level and alerts, while the point two deep does not. The chain text
  // lists the zones from the outermost inwards.
  EXPECT_TRUE(server.IsAlert(45.52, -122.68));  // Downtown, Depot, Loading bay
  EXPECT_EQ(server.ChainText, "Downtown\r\nDepot\r\nLoading bay\r\n");
  EXPECT_FALSE(server.IsAlert(45.51, -122.66));  // Downtown, Depot
  EXPECT_TRUE(server.IsAlert(45.47, -122.6));    // Downtown only
}

}  // namespace
