// The zone options dialog driven through its controls.
#include "map/zones/form_zone_options.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "zone_fixture.h"

namespace {

class ZoneOptionsTest : public ZoneFixture {
 protected:
  formZoneOptions& Dialog() { return ZoneOptionsDialog(); }
  QString Days() {
    QString out;
    for (int i = 1; i <= 7; ++i) out += Dialog().cbDayOfWeek[i]->isChecked() ? 'x' : '.';
    return out;
  }
  // Index and text of a list's selection, and whether it is enabled: "2: 9 AM+".
  static QString State(QComboBox* list) {
    return QString::number(list->currentIndex()) + ":" + list->currentText() + (list->isEnabled() ? "+" : "-");
  }
  // Types text as key presses, each carrying its character (any Unicode character).
  static void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &release);
    }
  }
  void OpenMod(const QString& description, const QString& mask, const QString& start, const QString& end) {
    Module1::ZoneCmd.reset();
    Module1::ZoneDescription = description;
    Module1::DaysMask = mask;
    Module1::StartHHMM = start;
    Module1::EndHHMM = end;
    Dialog().Prepare("Mod");
  }
};

TEST_F(ZoneOptionsTest, AddShapeNeedsTypedTextAndADay) {
  formZoneOptions& d = Dialog();
  EXPECT_EQ(d.size(), QSize(305, 248));
  EXPECT_TRUE(d.windowFlags() & Qt::Tool);
  EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  d.Prepare("Add");
  EXPECT_EQ(d.txtDescription->text(), "Enter Zone Description Here");
  EXPECT_EQ(d.txtDescription->palette().color(QPalette::Text), QColor(0, 192, 192));
  EXPECT_EQ(d.cmdCmd[1]->text(), "Add Shape");
  EXPECT_EQ(Module1::DaysMask, "SMTWTFS");
  EXPECT_EQ(Module1::ZoneAction, "Add");
  EXPECT_FALSE(d.cmdCmd[1]->isEnabled());

  QTest::keyClicks(d.txtDescription, "Depot");  // overtypes the selected placeholder
  EXPECT_EQ(Module1::ZoneDescription, "Depot");
  EXPECT_TRUE(d.cmdCmd[1]->isEnabled());
  for (int i = 1; i <= 7; ++i) d.cbDayOfWeek[i]->click();
  EXPECT_EQ(Module1::DaysMask, "-------");
  EXPECT_FALSE(d.cmdCmd[1]->isEnabled());
  d.cbDayOfWeek[2]->click();
  EXPECT_EQ(Module1::DaysMask, "-M-----");
  EXPECT_TRUE(d.cmdCmd[1]->isEnabled());
  d.txtDescription->selectAll();
  QTest::keyClick(d.txtDescription, Qt::Key_Delete);
  EXPECT_FALSE(d.cmdCmd[1]->isEnabled());
}

// The dialog is kept, so a new Execute may set a box to what it already shows, which signals
// nothing: the shared description and day mask still follow the boxes.
TEST_F(ZoneOptionsTest, SharedValuesFollowTheBoxesThatShowNoChange) {
  formZoneOptions& d = Dialog();
  d.Prepare("Add");
  Module1::DaysMask = "-MTWTF-";  // the zone read last, after a save's reload
  d.Prepare("Add");
  EXPECT_EQ(Days(), "xxxxxxx");
  EXPECT_EQ(Module1::DaysMask, "SMTWTFS");

  ZoneCommand depot;
  depot.action = "Mod";
  depot.description = "Depot";
  Module1::ZoneCmd = depot;
  Module1::DaysMask = "SMTWTFS";
  d.Prepare("Mod");
  Module1::ZoneDescription = "Airport";  // the zone read last, after the edit's save
  d.Prepare("Mod");
  EXPECT_EQ(d.txtDescription->text(), "Depot");
  EXPECT_EQ(Module1::ZoneDescription, "Depot");
  Module1::ZoneCmd.reset();
}

TEST_F(ZoneOptionsTest, QuotesControlAndWideCharactersAreRefusedTypedOrPasted) {
  formZoneOptions& d = Dialog();
  d.Prepare("Add");
  Type(d.txtDescription, QString::fromUtf8("Gate \"7\" \xc3\xa9\x01\xe2\x82\xac"));  // é is Latin-1, € is not
  EXPECT_EQ(Module1::ZoneDescription, QString::fromUtf8("Gate 7 \xc3\xa9"));
  for (const char* pasted : {"a\"b", "line\nbreak", "tab\there", "\xe2\x82\xac"}) {
    QApplication::clipboard()->setText(QString::fromUtf8(pasted));
    d.txtDescription->paste();
    EXPECT_EQ(d.txtDescription->text(), QString::fromUtf8("Gate 7 \xc3\xa9")) << pasted;
  }
  QApplication::clipboard()->setText("ok");
  d.txtDescription->paste();
  EXPECT_EQ(Module1::ZoneDescription, QString::fromUtf8("Gate 7 \xc3\xa9ok"));
}

TEST_F(ZoneOptionsTest, ModOpensOnTheZonesDaysAndTimes) {
  struct Case {
    const char* mask;
    const char* start;
    const char* end;
    const char* days;
    const char* hr1;
    const char* min1;
    const char* hr2;
    const char* min2;
  } cases[] = {
      {"S-----S", "0000", "0000", "x.....x", "-1:+", "-1:-", "-1:-", "-1:-"},
      {"SMTWTFS", "0830", "0230", "xxxxxxx", "8:  7 AM+", "6::30+", "2: 9 AM+", "6::30+"},
      {"", "", "", "xxxxxxx", "-1:+", "-1:-", "-1:-", "-1:-"},  // a zone added before any was read
      {"SMT", "0000", "2359", "xxxxxxx", "-1:+", "-1:-", "-1:-", "-1:-"},
      {"SMTWTFS", "2500", "0000", "xxxxxxx", "-1:+", "-1:-", "-1:-", "-1:-"},
      {"SMTWTFS", "0807", "0000", "xxxxxxx", "-1:+", "-1:-", "-1:-", "-1:-"},
      {"SMTWTFS", "08:3", "0000", "xxxxxxx", "-1:+", "-1:-", "-1:-", "-1:-"},
      {"SMTWTFS", "0830", "2400", "xxxxxxx", "-1:+", "-1:-", "-1:-", "-1:-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "/" + c.end);
    OpenMod("Home", c.mask, c.start, c.end);
    formZoneOptions& d = Dialog();
    EXPECT_EQ(d.txtDescription->text(), "Home");
    EXPECT_EQ(d.cmdCmd[1]->text(), "Edit Shape");
    EXPECT_TRUE(d.cmdCmd[1]->isEnabled() || QString(c.days) == ".......");
    EXPECT_EQ(Days(), c.days);
    EXPECT_EQ(State(d.cHr1), c.hr1);
    EXPECT_EQ(State(d.cMin1), c.min1);
    EXPECT_EQ(State(d.cHr2), c.hr2);
    EXPECT_EQ(State(d.cMin2), c.min2);
    EXPECT_EQ(Module1::StartHHMM, c.start);  // stored texts are kept
    EXPECT_EQ(Module1::EndHHMM, c.end);
  }
}

TEST_F(ZoneOptionsTest, StartHourRefillsTheEndListKeepingTheDistance) {
  formZoneOptions& d = Dialog();
  d.Prepare("Add");
  d.cHr1->setCurrentIndex(23);  // "10 PM"
  QStringList ends;
  for (int k = 0; k < d.cHr2->count(); ++k) ends << d.cHr2->itemText(k);
  EXPECT_EQ(ends.size(), 24);
  EXPECT_EQ(ends.mid(0, 3), QStringList({"10 PM", "11 PM", "12 AM Next Day"}));
  EXPECT_EQ(ends.last(), " 9 PM Next Day");
  EXPECT_EQ(State(d.cHr2), "0:10 PM+");
  d.cHr2->setCurrentIndex(3);
  d.cHr1->setCurrentIndex(2);  // "  1 AM": the end stays three hours on
  EXPECT_EQ(State(d.cHr2), "3: 4 AM+");
  d.cHr1->setCurrentIndex(0);  // "Any Time"
  EXPECT_EQ(State(d.cMin1), "-1:-");
  EXPECT_EQ(State(d.cHr2), "-1:-");
  EXPECT_EQ(State(d.cMin2), "-1:-");
}

TEST_F(ZoneOptionsTest, ExecuteAnswersByButtonEscAndEnterPressesNothing) {
  struct Case {
    const char* name;
    std::function<void(formZoneOptions&)> act;
    const char* result;
  } cases[] = {
      {"Edit Shape", [](formZoneOptions& d) { d.cmdCmd[1]->click(); }, "Edit Shape"},
      {"Cancel", [](formZoneOptions& d) { d.cmdCmd[0]->click(); }, "Cancel"},
      {"Esc", [](formZoneOptions& d) { QTest::keyClick(&d, Qt::Key_Escape); }, ""},
      {"close box", [](formZoneOptions& d) { d.close(); }, ""},
      {"Enter, then close",
       [](formZoneOptions& d) {
         d.cmdCmd[1]->setFocus();
         QTest::keyClick(d.cmdCmd[1], Qt::Key_Return);
         QTest::keyClick(&d, Qt::Key_Enter);
         d.close();
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenMod("Home", "SMTWTFS", "0000", "0000");
    QTimer::singleShot(0, [&] { c.act(Dialog()); });
    EXPECT_EQ(Dialog().Execute("Mod"), c.result);
    EXPECT_FALSE(Dialog().isVisible());
  }
}

// Each opening through the zone commands starts in the description with its text selected, even
// after the last one ended with the focus on a day box or a button.
TEST_F(ZoneOptionsTest, EveryOpeningTypesIntoTheDescription) {
  Module1::ZoneHooks.executeOptions = nullptr;  // the real dialog
  WriteFile(FormatZoneFile("Alerted", {BoxZone("Home", 1, 45.5, -122.7, 45.6, -122.6)}));
  Form().LoadZones();
  QStringList typed;
  // Acts once the dialog shows and is active: the edit command runs from a timer after its menu
  // has closed.
  QTimer watcher;
  watcher.setInterval(2);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    formZoneOptions& d = Dialog();
    if (!d.isVisible() || !d.isActiveWindow()) return;
    watcher.stop();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, d.txtDescription);
    EXPECT_EQ(d.txtDescription->selectedText(), d.txtDescription->text());
    if (focus) QTest::keyClicks(focus, "Yard");
    typed << d.txtDescription->text();
    QTest::mouseClick(d.cbDayOfWeek[3], Qt::LeftButton);  // takes the focus
    QTest::mouseClick(d.cmdCmd[0], Qt::LeftButton);
  });
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE(opening);
    watcher.start();
    if (opening == 1)
      Module1::MyWindowProc(0x2004);  // "&Edit Alerted Zone 1"
    else
      Form().mnuZonesAdd_Click();
    for (int k = 0; k < 2000 && typed.size() <= opening; ++k) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(typed, QStringList({"Yard", "Yard", "Yard"}));
}

}  // namespace
