// The zone editor through the map page's messages: shapes drawn and edited, right clicks.
#include <QApplication>
#include <QElapsedTimer>

#include "data/beenhere/form_been_here.h"
#include "map/module1_map.h"
#include "shell/form_mnu.h"
#include "zone_fixture.h"

namespace {

class ZonePageTest : public ZoneFixture {
 protected:
  void SetUp() override {
    ZoneFixture::SetUp();
    Module1::ResetMap();
    Module1::PageSignalPrefix = "http://map.example/dummy/";
    // File order gives "Home" the numbers from 2000 and serial 0, and "Office" those from 2008 and
    // serial 1.
    WriteFile(FormatZoneFile(
        "Alerted", {BoxZone("Home", 1, 45.5, -122.7, 45.6, -122.6), BoxZone("Office", 1, 45.3, -122.9, 45.4, -122.8)}));
    Form().LoadZones();
  }
  void TearDown() override {
    formMnu& mnu = Mnu();
    // A shape left pending by a test leaves these popup items visible, and the next test would
    // find them so.
    for (MenuItem* item :
         {&mnu.mnuPopupZoneFinish, &mnu.mnuPopupZoneCancel, &mnu.mnuPopupZoneDeleteVertex, &mnu.mnuPopupZoneSeparator})
      item->SetVisible(false);
    Module1::ResetMap();
    UnloadBeenHere();
    // Objects waiting in deleteLater are destroyed now, before the base fixture takes down what it
    // set up.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZoneFixture::TearDown();
  }
  // Messages enter through the navigation handler with the prefix set in SetUp, so the tests cover
  // their parsing too.
  bool Send(const QString& message) { return Form().WB_BeforeNavigate2("http://map.example/dummy/" + message); }
  void RunPending() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
};

TEST_F(ZonePageTest, DrawnShapeIsSavedOnceAndAnEditedShapeRewritesTheSameBytes) {
  const QByteArray before = FileBytes();
  descriptionAnswer_ = "Yard";
  Form().mnuZonesAdd_Click();
  EXPECT_EQ(page_->WritesOf("TxtZN"), QStringList{" "});
  Send("z3");
  EXPECT_TRUE(Mnu().mnuPopupZoneCancel.Visible());
  EXPECT_TRUE(Mnu().mnuPopupZoneSeparator.Visible());
  // The answer lists latitude and longitude in turn, each closed by "~": three vertices here. The
  // pending target is "X", so the shape becomes a new top-level zone.
  Send("zF45.0~-123.0~45.0~-122.9~45.1~-122.9~");
  EXPECT_EQ(Module1::ZoneCount, 3);
  EXPECT_EQ(Captions(&Zones()).value(3), "Alerted Zone &3: Yard");
  AlertCheck server(AlertCheck::Variant::Server, ZonePath());
  // A separate checker reads the saved file. At longitude -122.95 the triangle's slanted side is
  // at latitude 45.05, so 45.02 lies inside.
  EXPECT_TRUE(server.IsAlert(45.02, -122.95));
  EXPECT_EQ(server.ChainText, "Yard\r\n");

  // A second answer with nothing pending saves nothing.
  const QByteArray three = FileBytes();
  Send("zF45.0~-123.0~45.0~-122.9~45.1~-122.9~");
  EXPECT_EQ(FileBytes(), three);

  // Editing zone 1 and sending its own vertices back leaves the file as it was.
  WriteFile(before);
  // The file was replaced directly on disk, so the tree and menus must be read again before a
  // command is run on them.
  Form().LoadZones();
  descriptionAnswer_ = QString();
  Module1::MyWindowProc(0x2004);  // "&Edit Alerted Zone 1"
  RunPending();
  EXPECT_EQ(page_->WritesOf("TxtZE"), QStringList{"0"});
  // The corners come in the order BoxZone writes them; another starting corner would describe the
  // same box with different bytes.
  Send("zF45.5~-122.7~45.5~-122.6~45.6~-122.6~45.6~-122.7~");
  EXPECT_EQ(FileBytes(), before);
  EXPECT_TRUE(exitCodes_.empty());
}

TEST_F(ZonePageTest, RightClickOffersTheInnermostZonesCommandsUntilTheNextReload) {
  const QStringList loaded = Captions(&Zones());
  // 45.35, -122.85 in 1/600000 degree: inside "Office".
  Send(QStringLiteral("F%1%2").arg(27210000, 10).arg(-73710000, 10));
  EXPECT_EQ(Captions(&Zones()).mid(loaded.size()),
            QStringList({"-", "&Delete Office", "&Edit Office", "&Zoom To Office", "&Been To Office ?"}));
  QList<int> numbers;
  for (QAction* a : Zones().actions().mid(Zones().actions().size() - 4)) numbers << a->data().toInt();
  // The items carry the numbers of the zone's own submenu, 2008 plus 3 to 6, so they run the same
  // commands.
  EXPECT_EQ(numbers, QList<int>({0x200B, 0x200C, 0x200D, 0x200E}));
  Zones().actions().last()->trigger();  // "&Been To Office ?" runs the zone's own command
  RunPending();
  EXPECT_EQ(beenHere_, QStringList{"2008|Office"});

  Send(QStringLiteral("F%1%2").arg(0, 10).arg(0, 10));  // outside every zone
  // A click outside the zones offers nothing and also removes the items of the click before.
  EXPECT_EQ(Captions(&Zones()), loaded);
  Send(QStringLiteral("F%1%2").arg(27210000, 10).arg(-73710000, 10));
  Form().LoadZones();
  EXPECT_EQ(Captions(&Zones()), loaded);
}

TEST_F(ZonePageTest, BeenToAZoneNamesTheZoneAfterAnEarlierAddress) {
  // The real function takes the place of the fixture's recorder, because this test looks at the
  // window itself.
  Module1::ZoneHooks.openBeenHere = OpenBeenHereForZone;
  // An earlier right-click's address answer loads the window, unshown, with its Place.
  Send("G45.714810%2C%20-122.540131%2C%20");
  ASSERT_EQ(BeenHere().windowTitle(), "Been to 45.714810, -122.540131? ");
  Send(QStringLiteral("F%1%2").arg(27210000, 10).arg(-73710000, 10));  // inside "Office"
  ASSERT_EQ(Zones().actions().last()->text(), "&Been To Office ?");
  Zones().actions().last()->trigger();
  RunPending();
  EXPECT_TRUE(BeenHere().isVisible());
  // The window was already loaded with the address in its title, and the zone's name must replace
  // it.
  EXPECT_EQ(BeenHere().windowTitle(), "Been to Office? ");
  EXPECT_FALSE(formBeenHere::ByArea);
  EXPECT_EQ(formBeenHere::TargetZoneID, "2008");
}

}  // namespace
