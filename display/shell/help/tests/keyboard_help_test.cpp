// Keyboard help: the dictionary, the key table's bytes and the two panels.
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "display_fixture.h"
#include "map/module1_map.h"
#include "shell/help/key_help.h"

namespace {

// Gives each test a main form with freshly built help. The tests reach the panels through
// HelpPanel, with 1 for the keyboard and 2 for the key table, and find the buttons by object name.
class KeyboardHelpTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::BuildKeyHelp();
    form_ = &MakeMainForm();
    form_->resize(800, 600);
    // The two buttons are never shown by a call of their own, so they have to exist before the
    // form's show() brings them up along with it. The panels are hidden explicitly and stay down.
    form_->CreateKeyboardHelp();
    form_->show();
  }

  // The pointer passes over w without a mouse button.
  static void Hover(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent returns after the event filter has run, so a test can check the outcome at once.
    QApplication::sendEvent(w, &move);
  }
  // Finds a key by its caption. The box frame tells keys from the help line, which is also a label
  // in the panel. For a caption that occurs twice, such as "shft", the first match is returned; an
  // unknown one gives null.
  QLabel* KeyLabel(const QString& caption) {
    for (QLabel* label : form_->HelpPanel(1)->findChildren<QLabel*>())
      if (label->text() == caption && label->frameShape() == QFrame::Box) return label;
    return nullptr;
  }
  // The help line is the one label in the keyboard panel without a box frame.
  QLabel* HelpLine() {
    for (QLabel* label : form_->HelpPanel(1)->findChildren<QLabel*>())
      if (label->frameShape() != QFrame::Box) return label;
    return nullptr;
  }

  // The lines a text box shows.
  static QStringList Lines(QPlainTextEdit* box) {
    QStringList lines;
    // Each text block is one line without its line break. A text that ends in CR LF leaves an
    // empty last block, just as split leaves an empty last element, so the two lists can be
    // compared directly.
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines;
  }

  formMain* form_ = nullptr;
};

// Pins the order as well as the number: 26 letters, 10 digits and 19 other captions make 55.
TEST_F(KeyboardHelpTest, DictionaryHas55EntriesInOrder) {
  const auto& entries = Module1::KeyHelp.Entries();
  QStringList keys;
  for (const auto& e : entries) keys << e.first;
  EXPECT_EQ(keys.join(' '),
            "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 0 1 2 3 4 5 6 7 8 9 ` - = [ ] \\ ; ' , . / space ctl "
            "alt shft caps tab cr bk");
  EXPECT_EQ(Module1::KeyHelp.Item("V"), QString::fromUtf8("Toggle StreetView 360\u00BA Panorama"));
  EXPECT_EQ(Module1::KeyHelp.Item("H"), "Display \"hybrid view\" of map");
  // An empty text alone would not show that Q has an entry; the Exists loop below does that.
  EXPECT_EQ(Module1::KeyHelp.Item("Q"), "");
  EXPECT_EQ(Module1::KeyHelp.Item("7"), Module1::KeyHelp.Item("1"));
  // Four instructions are parted by three blank lines, with no line break after the last.
  EXPECT_EQ(Module1::KeyHelp.Item("1").count("\r\n\r\n"), 3);
  EXPECT_FALSE(Module1::KeyHelp.Item("1").endsWith("\n"));
  // Every caption of the picture has its entry.
  for (const auto& key : KeyboardPicture::KeyLabels()) EXPECT_TRUE(Module1::KeyHelp.Exists(key.caption));
  // Three more labels than dictionary entries, because "shft", "ctl" and "alt" are each drawn
  // twice.
  EXPECT_EQ(KeyboardPicture::KeyLabels().size(), 58u);
}

// Checks that both columns have the same number of lines and that sample lines sit at their
// expected positions, since only the position links a key to its function.
TEST_F(KeyboardHelpTest, KeyTableBytes) {
  const QStringList keys = KeyboardPicture::KeyColumn().split("\r\n");
  const QStringList functions = KeyboardPicture::FunctionColumn().split("\r\n");
  ASSERT_EQ(keys.size(), 23);  // 22 lines, each ending in CR LF
  ASSERT_EQ(functions.size(), 23);
  EXPECT_EQ(keys[17], "V");
  EXPECT_EQ(functions[17].toUtf8(), "Toggle StreetView 360\xC2\xBA Panorama");
  EXPECT_EQ(functions[0], "Function ");
  // The trailing spaces in this line and the heading are part of the expected text.
  EXPECT_EQ(functions[21], "Move time interval back 1 period ");
  EXPECT_EQ(keys[4], "<Ctrl><Shift>");
  EXPECT_EQ(functions.last(), "");
  // Equal counts mean that no line feed stands without its carriage return.
  EXPECT_EQ(KeyboardPicture::FunctionColumn().count('\n'), KeyboardPicture::FunctionColumn().count("\r\n"));
}

// Follows the panels through a whole cycle: hidden at first, opened by hovering, left where they
// are on a second hover, both up together, then hidden by one call.
TEST_F(KeyboardHelpTest, PanelsOpenOnHoverStayPutAndHideTogether) {
  QWidget* keyboard = form_->HelpPanel(1);
  QWidget* table = form_->HelpPanel(2);
  EXPECT_FALSE(keyboard->isVisible());
  EXPECT_EQ(HelpLine()->text(), "") << "an empty help line before the first key";
  QWidget* kbd = form_->findChild<QWidget*>("pctHelp_1");
  // Without mouse tracking a widget gets no move events while no mouse button is down, so hovering
  // would do nothing.
  ASSERT_TRUE(kbd && kbd->hasMouseTracking());
  Hover(kbd);
  EXPECT_TRUE(keyboard->isVisible());
  // The buttons start at 32 and are 19 high, so their last row is 50; the panel opens 2 below
  // that, at 52.
  EXPECT_EQ(keyboard->pos(), QPoint(5, 52)) << "below the buttons";
  // Moved away from its opening place so that a second placement would show.
  keyboard->move(40, 40);
  Hover(kbd);
  EXPECT_EQ(keyboard->pos(), QPoint(40, 40)) << "no re-placing while shown";
  Hover(form_->findChild<QWidget*>("pctHelp_2"));
  EXPECT_TRUE(table->isVisible());
  EXPECT_TRUE(keyboard->isVisible());
  EXPECT_EQ(table->pos(), QPoint(5, 52)) << "below the buttons, as the keyboard";
  Module1::HidePageOverlays();  // the pointer moved over the map page
  EXPECT_FALSE(keyboard->isVisible());
  EXPECT_FALSE(table->isVisible());
}

// The buttons and panels answer the pointer's moves only: a click on them, with any button, is
// not the window's click, which opens the main menu.
TEST_F(KeyboardHelpTest, ClicksOnTheButtonsAndPanelsOpenNoMenu) {
  if (!form_->lblMenu) form_->lblMenu = new QLabel(QStringLiteral("Menu"), form_);
  form_->lblMenu->hide();
  QWidget* kbd = form_->findChild<QWidget*>("pctHelp_1");
  QWidget* tbl = form_->findChild<QWidget*>("pctHelp_2");
  Hover(kbd);
  Hover(tbl);
  QWidget* keyList = form_->HelpPanel(2);
  keyList->move(300, 60);  // both panels in view side by side
  // The points on the two panels lie 3 pixels inside the lower right corner, clear of keys and
  // text boxes, so the bare panel is hit. A click on the R key is not stopped at the label; it
  // passes to the panel, which accepts it.
  const struct {
    QWidget* target;
    QPoint at;
  } targets[] = {{kbd, QPoint(3, 3)},
                 {tbl, tbl->rect().center()},
                 {KeyLabel("R"), QPoint(3, 3)},
                 {form_->HelpPanel(1), QPoint(form_->HelpPanel(1)->width() - 3, form_->HelpPanel(1)->height() - 3)},
                 {keyList, QPoint(keyList->width() - 3, keyList->height() - 3)}};
  for (const auto& t : targets) {
    ASSERT_TRUE(t.target);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      QTest::mouseClick(t.target, button, {}, t.at);
      // A double click is an event type of its own, which the filter has to stop as well.
      QTest::mouseDClick(t.target, button, {}, t.at);
    }
    EXPECT_TRUE(popups_.isEmpty()) << t.target->objectName().toStdString() << " " << t.at.x() << "," << t.at.y();
    // Emptied so that a menu opened by one target is not also counted against the next.
    popups_.clear();
  }
  // Clicks leave the panel open.
  EXPECT_TRUE(form_->HelpPanel(1)->isVisible());
  // A click on the window itself still opens the menu.
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(700, 500));
  // The counter-check: a menu that does open is recorded, so the empty lists above mean something.
  EXPECT_EQ(popups_.size(), 1);
}

// The hot keys are tinted in the picture as drawn, and the picture leaves "tbl" reachable.
TEST_F(KeyboardHelpTest, PictureTintsHotKeysAndLeavesTheTableButtonUncovered) {
  Hover(form_->findChild<QWidget*>("pctHelp_1"));
  QWidget* keyboard = form_->HelpPanel(1);
  // Drawn pixels are checked, not just the palette, because a label that did not fill its
  // background would still report the right colour.
  const QImage picture = keyboard->grab().toImage();
  struct Case {
    const char* key;
    QColor colour;
  };
  // Q has no help text and 0 has one, yet both are grey: the tint follows its own list, not the
  // dictionary.
  const Case cases[] = {{"R", QColor(255, 255, 192)}, {"1", QColor(255, 255, 192)}, {"M", QColor(255, 255, 192)},
                        {"Q", QColor(224, 224, 224)}, {"0", QColor(224, 224, 224)}, {"space", QColor(224, 224, 224)}};
  for (const Case& c : cases) {
    QLabel* key = KeyLabel(c.key);
    ASSERT_TRUE(key) << c.key;
    // Inside the border, clear of the centred caption.
    const QPoint inside = key->geometry().topLeft() + QPoint(3, 3);
    // Key positions are relative to the panel, as the picture is; the factor turns them into image
    // pixels on a scaled screen.
    EXPECT_EQ(picture.pixelColor(inside * picture.devicePixelRatio()).name().toStdString(),
              c.colour.name().toStdString())
        << c.key;
  }
  QWidget* tbl = form_->findChild<QWidget*>("pctHelp_2");
  EXPECT_FALSE(keyboard->geometry().intersects(tbl->geometry()));
  // The hit may be the button itself or its caption label; either shows that nothing lies on top.
  QWidget* atTbl = form_->childAt(tbl->geometry().center());
  EXPECT_TRUE(atTbl == tbl || tbl->isAncestorOf(atTbl));
}

// The key table shows every line of both columns whole, side by side, with nothing to scroll.
TEST_F(KeyboardHelpTest, KeyTableShowsBothColumnsWhole) {
  Hover(form_->findChild<QWidget*>("pctHelp_2"));
  QWidget* table = form_->HelpPanel(2);
  const auto boxes = table->findChildren<QPlainTextEdit*>();
  ASSERT_EQ(boxes.size(), 2);
  // The boxes are told apart by position, so the test does not depend on the order in which they
  // were created.
  QPlainTextEdit* keys = boxes[0]->x() < boxes[1]->x() ? boxes[0] : boxes[1];
  QPlainTextEdit* functions = keys == boxes[0] ? boxes[1] : boxes[0];
  EXPECT_EQ(Lines(keys), KeyboardPicture::KeyColumn().split("\r\n"));
  EXPECT_EQ(Lines(functions), KeyboardPicture::FunctionColumn().split("\r\n"));
  EXPECT_LT(keys->geometry().right(), functions->geometry().left());
  for (QPlainTextEdit* box : {keys, functions}) {
    SCOPED_TRACE(Lines(box).first().toStdString());
    EXPECT_TRUE(table->rect().contains(box->geometry()));
    // The scroll bars are switched off, so cut-off text would show no bar; a range above 0 still
    // gives it away.
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << "a line is wider than its box";
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << "the lines are taller than the box";
    // Measures each line separately against the visible width, independently of the scroll range.
    const QFontMetrics metrics(box->font());
    for (const QString& line : Lines(box))
      EXPECT_LE(metrics.horizontalAdvance(line), box->viewport()->width()) << line.toStdString();
  }
  // Holds for the 800 by 600 form of SetUp, with the table at its opening place.
  EXPECT_TRUE(form_->rect().contains(table->geometry()));
  for (const char* button : {"pctHelp_1", "pctHelp_2"})
    EXPECT_FALSE(table->geometry().intersects(form_->findChild<QWidget*>(button)->geometry())) << button;
}

// Hovers over a key with a long text, one with none and one with a short text, so the panel has to
// shrink as well as grow.
TEST_F(KeyboardHelpTest, HelpLineAndPanelHeightFollowTheKeyUnderThePointer) {
  QLabel* line = HelpLine();
  ASSERT_TRUE(KeyLabel("Q") && KeyLabel("5") && KeyLabel("0"));
  EXPECT_TRUE(KeyLabel("Q")->hasMouseTracking());
  Hover(KeyLabel("5"));
  EXPECT_EQ(line->text(), Module1::KeyHelp.Item("5"));
  const int tall = form_->HelpPanel(1)->height();
  EXPECT_EQ(tall, (1320 + line->height() * 15) / 15 + 10);
  Hover(KeyLabel("Q"));
  EXPECT_EQ(line->text(), "");
  EXPECT_EQ(form_->HelpPanel(1)->height(), (1320 + line->height() * 15) / 15 + 10);
  EXPECT_LT(form_->HelpPanel(1)->height(), tall);
  Hover(KeyLabel("0"));
  EXPECT_EQ(line->text(), "Display all mobile units");
  // This text fits within the picture, so the panel has its normal width.
  EXPECT_EQ(form_->HelpPanel(1)->width(), 235);
  // Tints: hot keys light yellow, the 0 key grey.
  EXPECT_EQ(KeyLabel("5")->palette().color(QPalette::Window), QColor(255, 255, 192));
  EXPECT_EQ(KeyLabel("0")->palette().color(QPalette::Window), QColor(224, 224, 224));
  // Thirteen keys of 240 twips come before it: 3120 / 15 = 208. Its width is 375 / 15 = 25 and its
  // height 255 / 15 = 17.
  EXPECT_EQ(KeyLabel("bk")->geometry(), QRect(208, 0, 25, 17));
}

}  // namespace
