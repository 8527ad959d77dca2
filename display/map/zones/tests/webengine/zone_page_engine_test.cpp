// Zones on the site's real map page: the page draws the zone list, gives an edited zone back
// unchanged, and a triangle clicked on the map becomes a zone that the data server's check finds.
#include <QTest>

#include "../../../tests/webengine/map_page_fixture.h"
#include "alert_check.h"
#include "map/zones/module1_zones.h"
#include "zone_file.h"

namespace {

// The point (lat, lon) is the lower-left corner, and the vertices go round from there by way of
// the lower-right one. The nesting level is left at its default, so a subzone must set its own.
ZoneEntry Square(const QString& name, double lat, double lon, double size) {
  ZoneEntry z;
  z.description = name;
  z.daysMask = QStringLiteral("SMTWTFS");
  z.startHHMM = z.endHHMM = QStringLiteral("0000");
  z.vertices = {{lat, lon}, {lat, lon + size}, {lat + size, lon + size}, {lat + size, lon}};
  return z;
}

class ZonePageEngineTest : public MapPageFixture {
 protected:
  void SetUp() override {
    MapPageFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    QDir().mkpath(Path("common/wandorel"));
    Module1::ZoneFile = Path("common/wandorel/ZoneMenus.txt");
    // Answers in place of the options dialog. An edit keeps the zone's own description, which the
    // later comparison of file bytes relies on; otherwise the zone is named "Clicked".
    Module1::ZoneHooks.executeOptions = [](const QString& mode) {
      Module1::ZoneDescription =
          mode == QLatin1String("Mod") && Module1::ZoneCmd ? Module1::ZoneCmd->description : QStringLiteral("Clicked");
      return QStringLiteral("Edit Shape");
    };
    view_->Navigate(PageUrl());
  }
  // Gives -1 while the page state holds no zone number, so a wait for a real count cannot end
  // early.
  int PageZones() { return State().value("zones").toInt(-1); }
  // Searches everything in received_, old messages included, so the test clears the list before
  // each step it waits on.
  bool Received(const QString& prefix, int timeoutMs = 20000) {
    return TestWait::Until(
        [&] {
          for (const QString& m : received_)
            if (m.startsWith(prefix)) return true;
          return false;
        },
        timeoutMs);
  }
  QByteArray FileBytes() const {
    QFile f(Module1::ZoneFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(ZonePageEngineTest, EditedZoneComesBackUnchangedAndAClickedTriangleBecomesAZone) {
  ZoneEntry inner = Square("Inner", 37.2, -122.3, 0.1);
  inner.nestingLevel = 2;
  QString error;
  ASSERT_TRUE(SaveZoneFile(Module1::ZoneFile, "Alerted",
                           {Square("Bay", 37, -122.5, 1), inner, Square("Hills", 36, -121, 0.5)}, &error));
  const QByteArray before = FileBytes();
  ASSERT_TRUE(Received("S99", kPageTimeoutMs)) << received_.join(' ').toStdString();
  ASSERT_TRUE(TestWait::Until([&] { return PageZones() == 3; }));

  // "&Edit" of zone 1.1 (order number 1), then finished unchanged.
  received_.clear();
  // Each zone has a block of 8 command numbers from 0x2000 in file order, and offset 4 is its edit
  // command. Inner has order number 1, hence 0x2008 + 4.
  Module1::MyWindowProc(0x2008 + 4);
  ASSERT_TRUE(TestWait::Until([&] { return !Module1::EditZoneID.isEmpty(); }));
  MainForm()->mnuPopupZoneFinish_Click();
  ASSERT_TRUE(Received("zF")) << received_.join(' ').toStdString();
  ASSERT_TRUE(TestWait::Until([&] { return Module1::EditZoneID.isEmpty() && PageZones() == 3; }));
  EXPECT_EQ(FileBytes(), before);

  // A triangle clicked on the map.
  received_.clear();
  MainForm()->mnuZonesAdd_Click();
  ASSERT_TRUE(TestWait::Until([&] { return State().value("fields").toObject().contains("TxtZN"); }))
      << "the page takes TxtZN";
  // Qt WebEngine takes mouse input in an inner widget, the view's focus proxy, so clicks sent to
  // the view itself might not reach the page.
  QWidget* surface = view_->focusProxy() ? view_->focusProxy() : view_;
  for (const QPoint& at : {QPoint(300, 250), QPoint(420, 250), QPoint(360, 350)}) {
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(400);  // no double click
  }
  ASSERT_TRUE(Received("z3")) << received_.join(' ').toStdString();
  MainForm()->mnuPopupZoneFinish_Click();
  ASSERT_TRUE(TestWait::Until([&] { return Module1::ZoneCount == 4; })) << received_.join(' ').toStdString();

  const ZoneTreeNode& clicked = *Module1::ZoneTree->children.back();
  ASSERT_EQ(clicked.record.vertices.size(), 3);
  // The mean of a triangle's corners lies inside it, so the check below holds wherever the map
  // puts the three clicks.
  double lat = 0, lon = 0;
  for (const ZoneVertex& v : clicked.record.vertices) {
    lat += v.lat / 3;
    lon += v.lon / 3;
  }
  AlertCheck server(AlertCheck::Variant::Server, Module1::ZoneFile);
  server.IsAlert(lat, lon);
  EXPECT_EQ(server.ChainText, "Clicked\r\n");
  EXPECT_TRUE(TestWait::Until([&] { return PageZones() == 4; }));
}

}  // namespace
