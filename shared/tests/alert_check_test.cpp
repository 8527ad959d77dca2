/*
 * Checks how zones in a file decide whether a position is in alert. The tests write a zone file
 * into a temporary data folder, let AlertCheck load it on the first IsAlert call, and compare the
 * result, the chain of zone names and the deepest zone's ID with expected values. ZoneShapes, a
 * compact copy built from a loaded check, must give the same answers. Further tests cover damaged
 * files, very deep nesting and the bounding boxes.
 */
#include "alert_check.h"

#include <cmath>
#include <random>

#include "temp_app_data.h"
#include "zone_entries.h"
#include "zone_shapes.h"

namespace {

// Inverse of the unit-square projection, so cases can be written on the unit square.
double UnitXToLon(double x) { return (x - 0.5) * 360; }
// Inverse of the Mercator projection, with y growing southward: y = 0.5 gives exp(0) = 1 and so
// latitude 0, and y = 0 gives about 85.05 degrees north.
double UnitYToLat(double y) {
  return (2 * std::atan(std::exp((0.5 - y) * 6.28318530717958)) - 3.14159265358979 / 2) * 180 / 3.14159265358979;
}

class AlertCheckTest : public TempAppData {
 protected:
  QString ZoneFile() const { return Path("wandorel/ZoneMenus.txt"); }
  // Writes the same path that ZoneFile returns, so a check made from either sees this file.
  void WriteZones(const QString& type, const QList<ZoneEntry>& zones) const {
    WriteBytes("wandorel/ZoneMenus.txt", FormatZoneFile(type, zones));
  }
  // A (0..10), inside it B (2..8), inside that C (4..6); D overlaps A's east side.
  const QList<ZoneEntry> nested_ = {Box("A", 1, 0, 0, 10, 10), Box("B", 2, 2, 2, 8, 8), Box("C", 3, 4, 4, 6, 6),
                                    Box("D", 1, 0, 9, 10, 20)};
};

// Without zones the type line alone decides: "Alerted" leaves every position out of alert,
// "Non-Alert" puts every position in alert.
TEST_F(AlertCheckTest, TypeLineWithoutZones) {
  WriteZones("Alerted", {});
  AlertCheck alerted(AlertCheck::Variant::Display, ZoneFile());
  EXPECT_FALSE(alerted.IsAlert(1, 1));
  EXPECT_TRUE(alerted.ChainText.isEmpty());
  WriteZones("Non-Alert", {});
  AlertCheck nonAlert(AlertCheck::Variant::Display, ZoneFile());
  EXPECT_TRUE(nonAlert.IsAlert(1, 1));
}

// Under "Alerted" a position starts out of alert and each containing zone on its path flips the
// state: one zone gives alert, two none, three alert again.
TEST_F(AlertCheckTest, StateFlipsAlongThePathOfContainingZones) {
  WriteZones("Alerted", nested_);
  AlertCheck check(AlertCheck::Variant::Display, ZoneFile());
  // The position does not matter; the call loads the file, and the copy below is built from the
  // loaded tree.
  check.IsAlert(0, 0);
  const ZoneShapes shapes(check);  // the compact copy answers every case alike
  // A zone's ID is 0x2000 plus 8 times its place in the file, in hex: place 1 is 2008, place 2 is
  // 2010 and place 3 is 2018. Place -1 goes with an empty ID.
  struct Case {
    double lat, lon;
    bool alert;
    const char* chain;
    const char* deepestId;
    int deepestPlace;
  } cases[] = {
      {1, 1, true, "A\r\n", "2000", 0},
      {3, 3, false, "A\r\nB\r\n", "2008", 1},
      {5, 5, true, "A\r\nB\r\nC\r\n", "2010", 2},
      {5, 9.5, true, "A\r\n", "2000", 0},  // in A and D: only the first top-level zone counts
      {5, 15, true, "D\r\n", "2018", 3},
      {20, 20, false, "", "", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check.IsAlert(c.lat, c.lon), c.alert) << c.lat << "," << c.lon;
    EXPECT_EQ(check.ChainText, c.chain) << c.lat << "," << c.lon;
    EXPECT_EQ(check.DeepestID, c.deepestId) << c.lat << "," << c.lon;
    EXPECT_EQ(shapes.Check(c.lat, c.lon).alert, c.alert) << c.lat << "," << c.lon;
    EXPECT_EQ(shapes.Check(c.lat, c.lon).deepest, c.deepestPlace) << c.lat << "," << c.lon;
  }
  EXPECT_EQ(check.DeepestName, "D");  // kept from the last check that found a zone
  EXPECT_EQ(ZoneShapes::PlaceOf(check, "2010"), 2);
  // 2020 would be place 4, one past the last of the four zones.
  EXPECT_EQ(ZoneShapes::PlaceOf(check, "2020"), -1);

  WriteZones("Non-Alert", nested_);
  // Clearing Loaded makes the next IsAlert read the file again; without it the check would still
  // answer from the "Alerted" tree. With "Non-Alert" the start state is alert, so the single flip
  // at (1, 1) ends it.
  check.Loaded = false;
  EXPECT_FALSE(check.IsAlert(1, 1));
  EXPECT_TRUE(check.IsAlert(20, 20));
  const ZoneShapes nonAlert(check);
  EXPECT_FALSE(nonAlert.Check(1, 1).alert);
  EXPECT_TRUE(nonAlert.Check(20, 20).alert);
}

TEST_F(AlertCheckTest, SubzoneOutsideItsParentIsNeverTested) {
  // B is a child of A by its level, though it lies elsewhere. The position (25, 25) is inside B
  // but not inside A, so the walk never goes down to B.
  WriteZones("Alerted", {Box("A", 1, 0, 0, 10, 10), Box("B", 2, 20, 20, 30, 30)});
  AlertCheck check(AlertCheck::Variant::Display, ZoneFile());
  EXPECT_FALSE(check.IsAlert(25, 25));
  EXPECT_TRUE(check.ChainText.isEmpty());
}

TEST_F(AlertCheckTest, EdgesOnTheUnitSquare) {
  auto vertex = [](double x, double y) { return ZoneVertex{UnitYToLat(y), UnitXToLon(x)}; };
  // The corners given to Box are placeholders, replaced on the next line; only its other fields
  // are wanted.
  ZoneEntry triangle = Box("T", 1, 0, 0, 0, 0);
  triangle.vertices = {vertex(0, 0), vertex(0.5, 0.25), vertex(0, 0.5)};
  ZoneEntry square = Box("S", 1, 0, 0, 0, 0);
  square.vertices = {vertex(0.6, 0.6), vertex(0.8, 0.6), vertex(0.8, 0.8), vertex(0.6, 0.8)};
  WriteZones("Alerted", {triangle, square});
  AlertCheck check(AlertCheck::Variant::Server, ZoneFile());
  // This position has the same y as the corner (0.5, 0.25). A test that counts edge crossings
  // along that line could count the corner twice or miss it.
  const ZoneVertex onVertexLine = vertex(0.125, 0.25);
  EXPECT_TRUE(check.IsAlert(onVertexLine.lat, onVertexLine.lon));
  // Positions exactly on an edge: the square's west edge counts as inside and its east edge as
  // outside.
  const ZoneVertex west = vertex(0.6, 0.7), east = vertex(0.8, 0.7);
  EXPECT_TRUE(check.IsAlert(west.lat, west.lon));
  EXPECT_EQ(check.ChainText, "S\r\n");
  EXPECT_TRUE(check.DeepestID.isEmpty());  // the server keeps no zone IDs
  EXPECT_FALSE(check.IsAlert(east.lat, east.lon));
}

TEST_F(AlertCheckTest, DaysAndHoursNeverChangeTheResult) {
  QList<ZoneEntry> zones = {Box("A", 1, 0, 0, 10, 10)};
  // No day is set and the start is later than the end, yet the zone still counts.
  zones[0].daysMask = "-------";
  zones[0].startHHMM = "0305";
  zones[0].endHHMM = "0100";
  WriteZones("Alerted", zones);
  EXPECT_TRUE(AlertCheck(AlertCheck::Variant::Display, ZoneFile()).IsAlert(5, 5));
}

TEST_F(AlertCheckTest, MissingFileMeansNoZonesAndNoAlert) {
  AlertCheck server(AlertCheck::Variant::Server);  // finds <common>/wandorel/ZoneMenus.txt itself
  // With no file there is no alert, and Loaded is set all the same, so the server does not look
  // again. The "Non-Alert" file written next would put every position in alert if it were read.
  EXPECT_FALSE(server.IsAlert(5, 5));
  EXPECT_TRUE(server.Loaded);
  EXPECT_EQ(server.ZoneFile(), ZoneFile());
  WriteZones("Non-Alert", {});
  EXPECT_FALSE(server.IsAlert(5, 5));  // read once per run

  // The display keeps its tree when the file is gone at a reload.
  WriteZones("Alerted", nested_);
  AlertCheck display(AlertCheck::Variant::Display, ZoneFile());
  EXPECT_TRUE(display.IsAlert(1, 1));
  QFile::remove(ZoneFile());
  // Forces a reload that finds no file; the old tree and type line must survive it.
  display.Loaded = false;
  EXPECT_TRUE(display.IsAlert(1, 1));
  EXPECT_EQ(display.TypeLine, "Alerted");
}

TEST_F(AlertCheckTest, BrokenFileKeepsTheZonesReadSoFarAndIsReportedOnce) {
  QByteArray bytes = FormatZoneFile("Alerted", nested_);
  bytes.chop(20);  // ends inside D's vertex lines
  WriteBytes("wandorel/ZoneMenus.txt", bytes);
  AlertCheck check(AlertCheck::Variant::Server, ZoneFile());
  QStringList reports;
  check.SetLoadErrorHandler([&](const QString& text) { reports << text; });
  // The position lies in A and B, both read whole, so two flips give no alert. Five calls must
  // still lead to a single report, because the failed load is not repeated.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(check.IsAlert(3, 3));
  EXPECT_TRUE(check.IsAlert(5, 5));
  EXPECT_FALSE(check.IsAlert(5, 15));  // D was not complete
  ASSERT_EQ(reports.size(), 1);
  EXPECT_FALSE(check.LoadError().isEmpty());

  WriteBytes("wandorel/ZoneMenus.txt", "\"Alerted\"\r\n1,1,\"\",\"A\",\"SMTWTFS\",\"0000\",\"0000\"\r\n1,x,1\r\n");
  AlertCheck display(AlertCheck::Variant::Display, ZoneFile());
  EXPECT_FALSE(display.IsAlert(1, 1));
  EXPECT_TRUE(display.LoadError().contains("line 3"));
}

TEST_F(AlertCheckTest, UnknownZoneTypeIsAFailedLoadNotAWorldInAlert) {
  // The type line is matched exactly, so lower case fails too. Taking an unknown type for
  // "Non-Alert" would put both positions below in alert.
  for (const QByteArray& bytes : {QByteArray("\"alerted\"\r\n"), QByteArray("\x01\x7F\xC3garbage,\xFF\r\n\x02\x03")}) {
    WriteBytes("wandorel/ZoneMenus.txt", bytes);
    AlertCheck check(AlertCheck::Variant::Server, ZoneFile());
    QStringList reports;
    check.SetLoadErrorHandler([&](const QString& text) { reports << text; });
    EXPECT_FALSE(check.IsAlert(1, 1));
    EXPECT_FALSE(check.IsAlert(-40, 170));
    EXPECT_EQ(reports.size(), 1);
  }
}

TEST_F(AlertCheckTest, NestingLevelErrorStopsTheLoadWithOneMessage) {
  // B jumps from level 1 to 3, which stops the load there: A is kept and still answers, while C,
  // though valid, is not reached.
  QList<ZoneEntry> zones = {Box("A", 1, 0, 0, 10, 10), Box("B", 3, 2, 2, 8, 8), Box("C", 1, 20, 20, 30, 30)};
  WriteZones("Alerted", zones);
  AlertCheck check(AlertCheck::Variant::Display, ZoneFile());
  EXPECT_TRUE(check.IsAlert(1, 1));
  EXPECT_FALSE(check.IsAlert(25, 25));
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_EQ(messages_->shown[0].text, "Internal Error 9703: NestingLevel = 3");

  // A first zone at level 2 has no parent to go under.
  WriteZones("Alerted", {Box("B", 2, 2, 2, 8, 8)});
  // A server check without a handler still shows a message, so the count rises from 1 to 2.
  AlertCheck orphan(AlertCheck::Variant::Server, ZoneFile());
  EXPECT_FALSE(orphan.IsAlert(5, 5));
  EXPECT_EQ(messages_->shown.size(), 2);

  // The data server reports through its handler: no box inside its packet worker.
  AlertCheck server(AlertCheck::Variant::Server, ZoneFile());
  QStringList reports;
  // With a handler set, the text goes there and the message count stays at 2. The second IsAlert
  // must not report again.
  server.SetLoadErrorHandler([&](const QString& text) { reports << text; });
  EXPECT_FALSE(server.IsAlert(5, 5));
  EXPECT_FALSE(server.IsAlert(5, 5));
  EXPECT_EQ(messages_->shown.size(), 2);
  EXPECT_EQ(reports, QStringList{"Internal Error 9703: NestingLevel = 2"});
}

TEST_F(AlertCheckTest, ReaderTakesLfLinesAndAnyDecimalForm) {
  // The vertex lines spell a box from -0.5 to 10 both ways, with a bare point, exponents, blanks
  // and a trailing point. The comma inside the quoted name must not split the field.
  WriteBytes("wandorel/ZoneMenus.txt",
             "\"Alerted\"\n1,1,\"\",\"A, with comma\",\"SMTWTFS\",\"0000\",\"0000\"\n"
             "1,-.5,-5e-1\n1, -0.5 ,1.0E1\n1,1e1,10\n0,10.,-0.5\n");
  AlertCheck check(AlertCheck::Variant::Display, ZoneFile());
  EXPECT_TRUE(check.IsAlert(5, 5));
  EXPECT_EQ(check.DeepestName, "A, with comma");
  EXPECT_TRUE(check.LoadError().isEmpty());
}

TEST_F(AlertCheckTest, DeepNestingNeedsNoDeepStack) {
  QList<ZoneEntry> zones;
  constexpr int kDepth = 20000;
  // Each zone is the child of the one before and covers the same box, so a check goes down 20000
  // levels; one recursive call per level could exhaust the stack.
  for (int i = 0; i < kDepth; ++i) zones.append(Box("Z", i + 1, 0, 0, 10, 10));
  WriteZones("Alerted", zones);
  AlertCheck check(AlertCheck::Variant::Display, ZoneFile());
  EXPECT_FALSE(check.IsAlert(5, 5));  // an even number of flips
  EXPECT_EQ(check.ChainText.count('\n'), kDepth);
  EXPECT_EQ(check.DeepestID, Library::HexPad(0x2000 + 8 * (kDepth - 1), 4));
}

// The compact copy that the search's workers share answers as the loaded check does, without
// the file; it is built from a deep tree without deep recursion, and from no tree at all.
TEST_F(AlertCheckTest, TheCompactCopyAnswersAsTheLoadedCheck) {
  QList<ZoneEntry> deep = nested_;
  // The first of these is at level 1 and so starts a new top-level zone beside A and D. The chain
  // lies apart from them and is reached only by the position (35, 35).
  for (int i = 0; i < 20000; ++i) deep.append(Box("Z", i + 1, 30, 30, 40, 40));
  for (const char* type : {"Alerted", "Non-Alert"}) {
    WriteZones(type, deep);
    AlertCheck loaded(AlertCheck::Variant::Display, ZoneFile());
    loaded.IsAlert(0, 0);
    const ZoneShapes shapes(loaded);
    EXPECT_EQ(shapes.Count(), deep.size());
    for (const auto& [lat, lon] : {std::pair{1.0, 1.0}, {3, 3}, {5, 5}, {5, 9.5}, {5, 15}, {20, 20}, {35, 35}}) {
      const ZoneShapes::Answer answer = shapes.Check(lat, lon);
      EXPECT_EQ(answer.alert, loaded.IsAlert(lat, lon)) << type << " " << lat << "," << lon;
      // The copy answers with a place, so it is turned into an ID, or an empty string for -1,
      // before the two are compared.
      EXPECT_EQ(answer.deepest < 0 ? QString() : Library::HexPad(0x2000 + 8 * answer.deepest, 4), loaded.DeepestID)
          << type << " " << lat << "," << lon;
    }
    // All the chained zones hold this position, so the deepest is the last in the file: place
    // 20003 of 20004 zones.
    EXPECT_EQ(shapes.Check(35, 35).deepest, deep.size() - 1);
  }
  // Nothing can be loaded from this path, so the copy is built from an empty tree and must answer
  // no alert and no zone.
  AlertCheck none(AlertCheck::Variant::Display, QStringLiteral("/nonexistent"));
  none.IsAlert(0, 0);
  EXPECT_FALSE(ZoneShapes(none).Check(0, 0).alert);
  EXPECT_EQ(ZoneShapes(none).Check(0, 0).deepest, -1);
}

}  // namespace

namespace {

// The bounding boxes only skip work: on random zones and points (many of them a unit or two
// from a vertex or an edge, some where the projection wraps) every result equals the plain walk,
// and so does every answer of the compact copy.
TEST_F(AlertCheckTest, BoxesChangeNoResult) {
  // The fixed seed gives the same zones and points on each run with the same standard library, so
  // a failure can be repeated.
  std::mt19937 random(15);
  // Draws a whole number of units of 1/600000 degree and returns degrees: units(-3000000, 3000000)
  // is up to 5 degrees either way.
  auto units = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random) / 600000.0; };
  QList<ZoneEntry> zones;
  for (int z = 0; z < 40; ++z) {
    ZoneEntry zone =
        Box("Z", z == 0 ? 1 : std::uniform_int_distribution<int>(1, zones.last().nestingLevel + 1)(random), 0, 0, 0, 0);
    zone.description = QString::number(z);
    const double lat0 = units(-50000000, 50000000), lon0 = units(-100000000, 100000000);
    zone.vertices.clear();
    const int n = std::uniform_int_distribution<int>(3, 9)(random);
    for (int k = 0; k < n; ++k)
      zone.vertices.append({lat0 + units(-3000000, 3000000), lon0 + units(-3000000, 3000000)});
    // Applies to zones 12, 25 and 38, whose first corner moves to latitude 101.9, 114.9 and 127.9.
    if (z % 13 == 12) zone.vertices[0].lat = 89.9 + z;  // beyond the reliable latitudes
    zones.append(zone);
  }
  WriteZones("Alerted", zones);
  AlertCheck boxed(AlertCheck::Variant::Display, ZoneFile());
  AlertCheck plain(AlertCheck::Variant::Display, ZoneFile());
  // The reference for the comparison: the same zones, checked without the bounding boxes.
  plain.SetBoxesUsed(false);
  boxed.IsAlert(0, 0);
  const ZoneShapes shapes(boxed);
  int inside = 0;
  for (int i = 0; i < 200000; ++i) {
    const ZoneEntry& zone = zones[i % zones.size()];
    const ZoneVertex& a = zone.vertices[i % zone.vertices.size()];
    // The index wraps, so the edge from the last vertex back to the first is used as well.
    const ZoneVertex& b = zone.vertices[(i + 1) % zone.vertices.size()];
    double lat, lon;
    switch (i % 4) {
      case 0:  // near a vertex
        lat = a.lat + units(-3, 3), lon = a.lon + units(-3, 3);
        break;
      case 1: {  // near an edge
        const double t = std::uniform_real_distribution<double>(0, 1)(random);
        // Takes the point at fraction t of the edge, rounds it to whole units and moves it by up
        // to 2 units. units returns degrees, hence the factor of 600000 to get back to a count.
        lat = std::round((a.lat + t * (b.lat - a.lat)) * 600000 + units(-2, 2) * 600000) / 600000;
        lon = std::round((a.lon + t * (b.lon - a.lon)) * 600000 + units(-2, 2) * 600000) / 600000;
        break;
      }
      case 2:  // anywhere, the wrapping latitudes included
        lat = units(-200 * 600000, 200 * 600000), lon = units(-200 * 600000, 200 * 600000);
        break;
      default:  // inside the zone's area
        lat = a.lat + units(-1000000, 1000000), lon = a.lon + units(-1000000, 1000000);
    }
    const bool alert = boxed.IsAlert(lat, lon);
    // Both checks must have run for this position before their chains and IDs are compared, since
    // IsAlert overwrites them. ASSERT ends the test at the first difference.
    ASSERT_EQ(alert, plain.IsAlert(lat, lon)) << lat << "," << lon;
    ASSERT_EQ(boxed.ChainText, plain.ChainText) << lat << "," << lon;
    ASSERT_EQ(boxed.DeepestID, plain.DeepestID) << lat << "," << lon;
    const ZoneShapes::Answer answer = shapes.Check(lat, lon);
    ASSERT_EQ(answer.alert, alert) << lat << "," << lon;
    ASSERT_EQ(answer.deepest < 0 ? QString() : Library::HexPad(0x2000 + 8 * answer.deepest, 4), plain.DeepestID)
        << lat << "," << lon;
    if (!boxed.ChainText.isEmpty()) ++inside;
  }
  // Guards the test itself: if nearly all points missed the zones, the comparisons above would
  // match without proving anything.
  EXPECT_GT(inside, 10000);  // the points do reach the zones
}

TEST(ZoneBoundsTest, EdgesAndOpenSides) {
  // The box spans latitude 10 to 11 and longitude 20 to 22, whatever the order of the vertices.
  const ZoneBounds box = ZoneBounds::Around({{10, 20}, {11, 22}, {10.5, 21}});
  EXPECT_TRUE(box.Holds(10, 20));
  EXPECT_TRUE(box.Holds(11, 22));
  // HoldsUnits takes units of 1/600000 degree, so 11 degrees is 6600000: 6600001 is still held and
  // 6600002 is not.
  EXPECT_TRUE(box.HoldsUnits(11 * 600000 + 1, 22 * 600000 + 1));  // one unit of margin
  EXPECT_FALSE(box.HoldsUnits(11 * 600000 + 2, 21 * 600000));
  EXPECT_FALSE(box.HoldsUnits(10 * 600000, 20 * 600000 - 2));
  EXPECT_FALSE(box.Holds(10.5, std::nan("")));
  EXPECT_TRUE(box.Holds(-90, 21));  // where the projection cancels, latitude rules nothing out
  // At latitude -90 the longitude still decides: 23 is beyond 22 plus the margin.
  EXPECT_FALSE(box.Holds(-90, 23));
  EXPECT_FALSE(ZoneBounds::Around({}).Holds(0, 0));
  // The position is outside the vertices in both latitude and longitude, but one vertex at -89.5
  // is enough to open the box on all sides.
  EXPECT_TRUE(ZoneBounds::Around({{-89.5, 0}, {0, 1}, {0, 0}}).Holds(60, 90));  // a polar zone rules nothing out
}

}  // namespace
