// The zone menus of a file, their command numbers, and the commands they run.
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "library.h"
#include "map/module1_map.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"
#include "test_wait.h"
#include "zone_fixture.h"

namespace {

class ZoneMenusTest : public ZoneFixture {
 protected:
  // An "Alerted" file with the zones 1, 1.1, 1.2, 2.
  void LoadExample() {
    // The nesting levels 1, 2, 2, 1 alone give the paths: a level 2 zone belongs to the last level
    // 1 zone before it, so "Yard" and "Shed" become 1.1 and 1.2 and "Office" becomes 2.
    WriteFile(FormatZoneFile("Alerted", {BoxZone("Home", 1, 0, 0, 10, 10), BoxZone("Yard", 2, 1, 1, 3, 3),
                                         BoxZone("Shed", 2, 5, 5, 7, 7), BoxZone("Office", 1, 20, 20, 30, 30)}));
    Form().LoadZones();
  }
  // Finds a submenu item by the command number kept in its data. It searches only the submenus
  // that ZoneCommands refers to, so the fixed items of "&Zones" are never returned, and an unknown
  // number gives null.
  QAction* ActionOf(int number) {
    for (const ZoneCommand& command : Module1::ZoneCommands)
      for (QAction* a : command.submenu->actions())
        if (a->data().toInt() == number) return a;
    return nullptr;
  }
  // Lets the one-shot timer run.
  void RunPending() {
    // A fixed 30 ms rather than a wait for a result, because some tests check that nothing
    // happens. The command timer fires after 1 ms and starts itself again while a popup is open,
    // so it gets many turns in that time.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
};

TEST_F(ZoneMenusTest, ExampleFileCaptionsPositionsAndNumbers) {
  LoadExample();
  EXPECT_EQ(Captions(&Zones()),
            QStringList({"Alerted Zones:", "Alerted Zone &1: Home", "Alerted Zone &2: Office", "-",
                         "Add Alerted Zone 3", "&Delete All Zones", "Change Top-Level Zone(s) to Non-Alert"}));
  EXPECT_FALSE(Zones().actions()[0]->isEnabled());
  // The type alternates with each level: zone 1 is Alerted, its subzones are Non-Alert, and what
  // would go below 1.1 is Alerted again.
  EXPECT_EQ(Captions(SubmenuAt(&Zones(), 1)),
            QStringList({"Non-Alert Subzones:", "Non-Alert Subzone &1.1: Yard", "Non-Alert Subzone &1.2: Shed", "-",
                         "Add Non-Alert Subzone 1.3", "&Delete Alerted Zone 1", "&Edit Alerted Zone 1",
                         "&Zoom To Alerted Zone 1", "&Been In Alerted Zone 1?"}));
  EXPECT_EQ(Captions(SubmenuAt(SubmenuAt(&Zones(), 1), 1)),
            QStringList({"(No Alerted Subzones Defined)", "-", "&Add Alerted Subzone 1.1.1",
                         "&Delete Non-Alert Subzone 1.1", "&Edit Non-Alert Subzone 1.1",
                         "&Zoom To Non-Alert Subzone 1.1", "&Been In Non-Alert Subzone 1.1?"}));
  EXPECT_EQ(Captions(SubmenuAt(&Zones(), 2)),
            QStringList({"(No Non-Alert Subzones Defined)", "-", "&Add Non-Alert Subzone 2.1", "&Delete Alerted Zone 2",
                         "&Edit Alerted Zone 2", "&Zoom To Alerted Zone 2", "&Been In Alerted Zone 2?"}));
  // Positions count from 0 with the title line, so zone 2 is at position 2. The separator at 3 and
  // a position past the end both give an empty caption.
  EXPECT_EQ(Form().GetMenuItemCaption(&Zones(), 2), "Alerted Zone &2: Office");
  EXPECT_EQ(Form().GetMenuItemCaption(&Zones(), 3), "");
  EXPECT_EQ(Form().GetMenuItemCaption(&Zones(), 99), "");

  // Numbers: zone 1 2000-2007, 1.1 2008-200F, 1.2 2010-2017, 2 2018-201F.
  QList<int> numbers;
  for (QAction* a : Zones().actions())
    if (a->isVisible()) numbers << a->data().toInt();
  // A zone owns eight numbers in file order. The last of them belongs to the item that opens its
  // submenu: 2000 + 7 for the first zone, 2018 + 7 = 201F for the fourth.
  EXPECT_EQ(numbers.mid(1, 2), QList<int>({0x2007, 0x201F}));
  QList<int> zone2;
  for (QAction* a : SubmenuAt(&Zones(), 2)->actions()) zone2 << a->data().toInt();
  // The other seven numbers run down the submenu: title, separator, then add (+2), delete (+3),
  // edit (+4), zoom (+5) and been (+6). The tests below work out their command numbers from these
  // offsets.
  EXPECT_EQ(zone2, QList<int>({0x2018, 0x2019, 0x201A, 0x201B, 0x201C, 0x201D, 0x201E}));
  // The keys are four upper-case hex digits, the form in which MyWindowProc looks a number up.
  EXPECT_EQ(Module1::ZoneCommands.value("201C").action, "Mod");
  EXPECT_EQ(Module1::ZoneCommands.value("201C").path, "2");
  // LoadZones restarts MenuBase at 6, and the two top-level zones bring it to 8; the subzones do
  // not count.
  EXPECT_EQ(Module1::MenuBase, 8);
}

TEST_F(ZoneMenusTest, CommandRunsOnlyAfterThePopupClosed) {
  LoadExample();
  Zones().popup(QPoint(10, 10));
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::activePopupWidget() == &Zones(); }));
  ActionOf(0x201C)->trigger();  // "&Edit Alerted Zone 2"
  RunPending();
  // The timer has fired by now but found the popup active, so the options dialog has not been
  // asked for.
  EXPECT_TRUE(modes_.isEmpty());
  Zones().hide();
  ASSERT_TRUE(TestWait::Until([&] { return !modes_.isEmpty(); }));
  EXPECT_EQ(modes_, QStringList{"Mod"});
  // The page is told the zone's serial, which counts from 0 in file order: "Office" is the fourth
  // zone, hence 3.
  EXPECT_EQ(page_->WritesOf("TxtZE"), QStringList{"3"});
  EXPECT_EQ(Module1::EditZoneID, "X.2");
  EXPECT_TRUE(Module1::ZoneEditing);
  // Finish is shown at once because an edited zone already has a shape.
  EXPECT_TRUE(popupFinish_().Visible());
  EXPECT_TRUE(popupCancel_().Visible());
}

TEST_F(ZoneMenusTest, ZoomBeenDeleteAndAddCommands) {
  LoadExample();
  Module1::MyWindowProc(0x2015);  // "&Zoom To" of 1.2
  RunPending();
  ASSERT_EQ(boxes_.size(), 1);
  // The box is ordered lowest and highest latitude, then lowest and highest longitude, unlike the
  // corner pairs given to BoxZone.
  EXPECT_EQ(boxes_[0], (ZoneBoxDegrees{5, 7, 5, 7}));

  Module1::MyWindowProc(0x2016);  // "&Been In" of 1.2
  RunPending();
  // The zone is named by the first number of its block: 2016 with its low three bits cleared is
  // 2010.
  EXPECT_EQ(beenHere_, QStringList{"2010|Shed"});
  EXPECT_FALSE(Module1::MyWindowProc(0x4000));  // no zone command: ignored

  const QByteArray before = FileBytes();
  messages_->answer = MsgAnswer::Cancel;
  Module1::MyWindowProc(0x200B);  // "&Delete" of 1.1
  RunPending();
  EXPECT_EQ(MessageTexts().last(), "Delete canceled");
  // Comparing bytes shows that a canceled delete does not even rewrite the file.
  EXPECT_EQ(FileBytes(), before);
  messages_->answer = MsgAnswer::Ok;
  Module1::MyWindowProc(0x200B);
  RunPending();
  // The question is still the last message, so a successful delete reports nothing more.
  EXPECT_EQ(messages_->shown.last().title, "Delete Zone");
  EXPECT_EQ(Module1::ZoneCount, 3);
  // The reload after the delete numbers the zones afresh, so "Shed" moves up from 1.2 to 1.1 and
  // takes over the block at 2008.
  EXPECT_EQ(Captions(SubmenuAt(&Zones(), 1)).value(1), "Non-Alert Subzone &1.1: Shed");

  // A subzone's "&Add": the dialog, then the page draws; its answer saves the shape.
  descriptionAnswer_ = "Gate";
  Module1::MyWindowProc(0x2002);
  RunPending();
  EXPECT_EQ(page_->WritesOf("TxtZN"), QStringList{" "});
  EXPECT_EQ(Module1::EditZoneID, "X.1");
  // These stand for the vertices of the page's answer. They must be set after the command has run,
  // because StartShape empties both arrays.
  Module1::ZoneLat = {8, 8, 9};
  Module1::ZoneLon = {1, 2, 2};
  Form().SaveZones(Module1::ZoneAction, Module1::EditZoneID);
  EXPECT_EQ(Captions(SubmenuAt(&Zones(), 1)).value(2), "Non-Alert Subzone &1.2: Gate");
  // The save ends in a reload, which clears the pending target. The second SaveZones call
  // therefore gets an empty target.
  EXPECT_TRUE(Module1::EditZoneID.isEmpty());
  // A second answer with nothing pending saves nothing.
  const QByteArray saved = FileBytes();
  Form().SaveZones(Module1::ZoneAction, Module1::EditZoneID);
  EXPECT_EQ(FileBytes(), saved);

  dialogAnswer_ = "Cancel";
  Form().mnuZonesAdd_Click();
  EXPECT_EQ(MessageTexts().last(), "Zone add canceled");
  // An answer that is neither "Edit Shape", "Cancel" nor empty is reported as an internal error.
  // The number tells the callers apart: 2778 is the top-level add, 9336 the add from a zone's
  // submenu.
  dialogAnswer_ = "Bogus";
  Form().mnuZonesAdd_Click();
  EXPECT_EQ(MessageTexts().last(), "Internal error 2778");
}

TEST_F(ZoneMenusTest, ReloadRemovesRightClickItemsAndDeleteAllLeavesAnEmptyAlertedFile) {
  WriteFile(FormatZoneFile("Non-Alert", {BoxZone("Home", 1, 0, 0, 10, 10)}));
  Form().LoadZones();
  const QStringList loaded = Captions(&Zones());
  // The right-click handler's items for the zone under the pointer.
  const int base = Module1::MenuBase;
  Form().AddMenuItem(&Zones(), base, 0x2001, "-", nullptr);
  Form().AddMenuItem(&Zones(), base + 1, 0x2003, "&Delete Home", nullptr);
  EXPECT_EQ(Captions(&Zones()).size(), loaded.size() + 2);
  // The reload must take away the two extra items as well as the zone's own, or they would pile up
  // with each right click.
  Form().LoadZones();
  EXPECT_EQ(Captions(&Zones()), loaded);

  Form().mnuZonesDeleteAllZones_Click();
  // Deleting all zones always writes the type "Alerted", even though this file was "Non-Alert"
  // before.
  EXPECT_EQ(FileBytes(), "\"Alerted\"\r\n");
  EXPECT_EQ(Captions(&Zones()).value(0), "( No Alerted Zones Defined)");
  EXPECT_EQ(Captions(&Zones()).size(), 5);
}

// The "&Zones" menu of the menu window, never opened or opened, keeps its fixed items and one
// item per zone through loads, saves, right clicks and the menu's own openings.
TEST_F(ZoneMenusTest, FixedItemsAndOneItemPerZoneThroughLoadsSavesAndRightClicks) {
  const QStringList fixed = {"-", "&Delete All Zones", "Change Top-Level Zone(s) to Non-Alert"};
  struct Case {
    const char* name;
    QList<ZoneEntry> zones;
    QStringList expected;
    bool deleteAllEnabled;
  };
  const Case cases[] = {
      {"empty", {}, {"( No Alerted Zones Defined)", "-", "Add New Alerted Zone 1"}, false},
      {"two zones",
       {BoxZone("Depot area", 1, 0, 0, 10, 10), BoxZone("Yard", 1, 20, 20, 30, 30)},
       {"Alerted Zones:", "Alerted Zone &1: Depot area", "Alerted Zone &2: Yard", "-", "Add Alerted Zone 3"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run by hand so that each case starts with fresh menus that have never been opened. The
    // framework's own SetUp came before the loop, and its TearDown matches the last SetUp made
    // here.
    TearDown();
    SetUp();
    WriteFile(FormatZoneFile("Alerted", c.zones));
    QStringList expected = c.expected;
    // The separator is left out because each case's expected list already holds it, ahead of the
    // add item.
    expected << fixed.mid(1);
    const auto check = [&](const char* step) {
      SCOPED_TRACE(step);
      EXPECT_EQ(Captions(&Zones()), expected);
      EXPECT_EQ(deleteAll_().Enabled(), c.deleteAllEnabled);
      for (int k = 1; k <= c.zones.size(); ++k) {
        // A failed assertion here leaves only the lambda, which is enough to keep the null submenu
        // from being read on the next line.
        ASSERT_NE(SubmenuAt(&Zones(), k), nullptr);
        // None of these zones has subzones, so the submenu starts with title, separator and add,
        // and the delete item is at index 3.
        EXPECT_EQ(Captions(SubmenuAt(&Zones(), k)).value(3), QStringLiteral("&Delete Alerted Zone %1").arg(k));
      }
    };
    const auto openAndClose = [&] {
      Zones().popup(QPoint(10, 10));
      ASSERT_TRUE(TestWait::Until([&] { return QApplication::activePopupWidget() == &Zones(); }));
      Zones().hide();
    };
    Form().LoadZones();  // as at start-up: the menu has never been open
    check("start-up");
    openAndClose();
    check("opened");
    // The target "Dummy" names no zone, so the file is written again and reloaded with nothing
    // added. mnuZonesChange_Click saves the same way.
    Form().SaveZones("Add", "Dummy");
    check("save");
    Form().LoadZones();
    check("reload");
    // Three right clicks in a row must leave one set of items, not three: each offer replaces the
    // one before.
    for (int k = 0; k < 3; ++k)
      if (!c.zones.isEmpty()) Module1::OfferZoneCommands(Module1::kFirstZoneCommand, "Depot area");
    if (!c.zones.isEmpty()) {
      EXPECT_EQ(Captions(&Zones()).mid(expected.size()),
                QStringList({"-", "&Delete Depot area", "&Edit Depot area", "&Zoom To Depot area",
                             "&Been To Depot area ?"}));
    }
    // The menu is opened once more with the right-click items in it, so the reload has to clean a
    // menu that has been shown in that state.
    openAndClose();
    Form().LoadZones();
    check("reload after right clicks");
  }
}

// A right-click item left over from before a delete reaches no zone: the numbers it carries now
// belong to the zone that moved up.
TEST_F(ZoneMenusTest, LeftOverRightClickItemAfterADeleteChangesNothing) {
  WriteFile(FormatZoneFile("Alerted", {BoxZone("Alpha", 1, 0, 0, 10, 10), BoxZone("Beta", 1, 20, 20, 30, 30)}));
  Form().LoadZones();
  Module1::OfferZoneCommands(Module1::kFirstZoneCommand, "Alpha");
  // The offer ends with delete, edit, zoom and been, so the fourth item from the end is the
  // delete. The QPointer turns null if the item is destroyed, which the later assertion relies on.
  QPointer<QAction> leftOver = Zones().actions().value(Zones().actions().size() - 4);
  ASSERT_TRUE(leftOver);
  ASSERT_EQ(leftOver->text(), "&Delete Alpha");
  // Once "Alpha" is gone "Beta" is the first zone and owns 2000 to 2007, so the left-over item's
  // number 2003 now means deleting "Beta".
  Form().SaveZones("Del", "X.1");  // as the command does once confirmed
  const QByteArray onlyBeta = FileBytes();
  EXPECT_EQ(onlyBeta, FormatZoneFile("Alerted", {BoxZone("Beta", 1, 20, 20, 30, 30)}));
  EXPECT_FALSE(Captions(&Zones()).contains("&Delete Alpha"));
  // Had the click been taken as a command, the delete question would have raised this count,
  // whatever its answer.
  const qsizetype shown = messages_->shown.size();
  ASSERT_TRUE(leftOver) << "the item lives on until the event loop runs";
  leftOver->trigger();
  RunPending();
  EXPECT_EQ(messages_->shown.size(), shown);
  EXPECT_EQ(FileBytes(), onlyBeta);
  EXPECT_EQ(Captions(&Zones()).value(1), "Alerted Zone &1: Beta");
}

// Menu, "z", "d", Enter on the menu window's own menu: every zone goes.
TEST_F(ZoneMenusTest, DeleteAllZonesByKeyboardLeavesOnlyTheTypeLine) {
  LoadExample();
  QMenu* root = Mnu().mnuMain.SubMenu();
  root->popup(QPoint(10, 10));
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::activePopupWidget() == root; }));
  // The mnemonics are sent to the menu that is open at the time, so the test waits for "&Zones" to
  // become the active popup before it sends the next key.
  QTest::keyClick(root, Qt::Key_Z);
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::activePopupWidget() == &Zones(); }));
  QTest::keyClick(&Zones(), Qt::Key_D);
  // Enter is sent only if a popup is still open, that is, if "d" selected the item without running
  // it.
  if (QWidget* still = QApplication::activePopupWidget()) QTest::keyClick(still, Qt::Key_Return);
  ASSERT_TRUE(TestWait::Until([&] { return FileBytes() == "\"Alerted\"\r\n"; }));
  EXPECT_EQ(messages_->shown.last().text, "Are you sure you want to delete all zones and their subzones?");
  EXPECT_EQ(Captions(&Zones()),
            QStringList({"( No Alerted Zones Defined)", "-", "Add New Alerted Zone 1", "&Delete All Zones",
                         "Change Top-Level Zone(s) to Non-Alert"}));
  // With no zones left the reload disables the item, so it cannot be run on an empty file.
  EXPECT_FALSE(deleteAll_().Enabled());
}

}  // namespace
