// The row-list editors: the shared machinery over the three windows, the bytes each Apply
// stores, and the roads by which a cell must not change.
#include <QCheckBox>
#include <QClipboard>
#include <QDirIterator>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>

#include "display_fixture.h"
#include "secret_box.h"
#include "settings_store.h"
#include "shell/editors/editor_cell.h"
#include "shell/editors/form_hot_spots_edit.h"
#include "shell/editors/form_mobile_unit_edit.h"
#include "shell/editors/form_secure_hot_spots_edit.h"

namespace {

// Delivers the press straight to w and returns once it is handled, so w needs no focus; no release
// follows.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
}

// Qt's key codes for letters are those of the upper-case characters, so "a" goes out as Key_A
// while the text keeps the typed case.
void Type(EditorCell* cell, const QString& text) {
  for (const QChar c : text) Key(cell, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// A file that cannot be opened reads as empty, so a caller comparing two reads must first check
// that there was content.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the editors over one main window per test and counts the calls they make through their
// hooks.
class EditorsTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Library::InitSettings(SettingsStore::Variant::Display);
    owner_ = &MakeMainForm();
    // With No as the default answer, the reload question after Apply leaves reloads_ alone unless
    // a test answers Yes.
    messages_->answer = MsgAnswer::No;
  }

  // Appends owner_ as the last constructor argument and loads the rows before showing the window.
  // The returned pointer goes stale once a closed editor's deferred delete has run.
  template <class Editor, class... Args>
  Editor* Open(Args&&... args) {
    auto* editor = new Editor(std::forward<Args>(args)..., owner_);
    editor->Form_Load();
    editor->show();
    return editor;
  }

  formMobileUnit_Edit* OpenUnits(QList<MobileUnitEntry> units) {
    return Open<formMobileUnit_Edit>(units,
                                     formMobileUnit_Edit::Hooks{[this] { ++menuLoads_; }, [this] { ++reloads_; }});
  }

  // The fallback "?" keeps a missing key apart from a list that was stored empty.
  QString Stored(const QString& key) { return Library::GetSettingX(Library::kApp, Library::kSection, key, "?"); }
  QString Registry() { return Path("common") + "/wandorel/Registry.txt"; }

  formMain* owner_ = nullptr;
  int menuLoads_ = 0, reloads_ = 0;
};

// The marks are mixed, and the third description starts with "Unit #" on purpose: its cell shows
// the placeholder while the stored text must survive an Apply.
const QList<MobileUnitEntry> kFourUnits = {{'X', "00000000000A", "Van A"},
                                           {'-', "00000000000B", "Van B"},
                                           {'X', "00000000000C", "Unit #7 van"},
                                           {'X', "00000000000D", "Van D"}};

// Follows one ID from placeholder to complete: red while it is short of 12 digits, black at 12,
// and only then is Apply enabled.
TEST_F(EditorsTest, EmptyUnitListOpensWithOnePlaceholderRowAndTypingRulesEnableApply) {
  auto* e = OpenUnits({});
  ASSERT_EQ(e->RowCount(), 1);
  EXPECT_EQ(e->CurrentRow(), 1);
  EXPECT_EQ(e->Row(1).cells[0].text, "Add New ID Here");
  EXPECT_EQ(e->Row(1).cells[0].color, CellColor::Placeholder);
  EXPECT_EQ(e->Row(1).cells[1].color, CellColor::Placeholder);
  EXPECT_FALSE(e->cmdMoveRowUp->isEnabled());
  EXPECT_FALSE(e->cmdMoveRowDn->isEnabled());
  EXPECT_FALSE(e->cmdDeleteRow->isEnabled());
  EXPECT_FALSE(e->cmdApply->isEnabled());
  e->CheckBoxWidget(1)->click();
  EXPECT_FALSE(e->cmdApply->isEnabled()) << "check box alone";

  EditorCell* id = e->CellWidget(1, 0);
  // The placeholder is real cell text, so it is selected for the first typed digit to replace it.
  id->selectAll();
  Type(id, "ab12");
  EXPECT_EQ(e->Row(1).cells[0].text, "AB12");
  EXPECT_EQ(e->Row(1).cells[0].color, CellColor::Red);
  Type(id, "g");
  // An assertion that stops the test, because the next lines index the message list.
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_EQ(messages_->shown[0].text, "Enter up to 12 \"hex\" characters (0-9, a-f, A-F)");
  EXPECT_EQ(messages_->shown[0].title, "wandorel key entry error");
  EXPECT_EQ(messages_->shown[0].icon, MsgIcon::Exclamation);
  // Four digits are kept and the refused "g" added nothing, so these eight make exactly 12.
  Type(id, "34567890");
  EXPECT_EQ(e->Row(1).cells[0].color, CellColor::Black);
  EXPECT_TRUE(e->cmdApply->isEnabled());
  Type(id, "F");
  EXPECT_EQ(messages_->shown.size(), 2) << "a thirteenth digit";
  // The full cell reads AB1234567890. Selecting two characters from position 10 covers "90", so
  // the "f" has room and leaves 11 digits, which is red again.
  id->setSelection(10, 2);
  Type(id, "f");
  EXPECT_EQ(e->Row(1).cells[0].text, "AB12345678F");
  EXPECT_EQ(e->Row(1).cells[0].color, CellColor::Red);
}

// Deletes, adds and applies in one go, then repeats Apply in demo mode, where the list goes to a
// variable instead of the settings.
TEST_F(EditorsTest, UnitApplyStoresTheListAndAsksToReload) {
  auto* e = OpenUnits(kFourUnits);
  ASSERT_EQ(e->RowCount(), 4);
  EXPECT_EQ(e->CurrentRow(), 4);
  EXPECT_EQ(e->Row(3).cells[1].text, formMobileUnit_Edit::kDescPlaceholder) << "a stored \"Unit #\" description";
  // The units B, C and D are now rows 1 to 3, so the row added next is row 4 and gets the name
  // "Unit #4".
  e->DeleteRow(1);  // row 3's entry moves up to row 2, its stored description kept
  e->cmdAddRow->click();  // a new row's untouched placeholder becomes its default name
  e->CellWidget(4, 0)->selectAll();
  Type(e->CellWidget(4, 0), "00000000000e");
  e->cmdApply->click();
  // Each entry is the mark, the 12 ID digits, the description and "~". The ID has a fixed length
  // and needs no separator; its typed "e" is stored as "E".
  EXPECT_EQ(Stored("Mobile Units"),
            "-00000000000BVan B~X00000000000CUnit #7 van~X00000000000DVan D~-00000000000EUnit #4~");
  // The menu is rebuilt by Apply itself, whatever the answer to the reload question.
  EXPECT_EQ(menuLoads_, 1);
  EXPECT_EQ(reloads_, 0) << "answered No";
  ASSERT_FALSE(messages_->shown.isEmpty());
  EXPECT_EQ(messages_->shown.last().text, "Do you want to reload the map now?");
  EXPECT_EQ(messages_->shown.last().buttons, MsgButtons::YesNo);

  Module1::DemoMode = true;
  messages_->answer = MsgAnswer::Yes;
  auto* demo = OpenUnits(kFourUnits);
  demo->cmdApply->click();
  EXPECT_EQ(Module1::DemoMUList,
            "X00000000000AVan A~-00000000000BVan B~X00000000000CUnit #7 van~X00000000000DVan D~");
  // The setting still holds the first Apply's list, so the demo Apply did not touch it.
  EXPECT_EQ(Stored("Mobile Units"),
            "-00000000000BVan B~X00000000000CUnit #7 van~X00000000000DVan D~-00000000000EUnit #4~");
  EXPECT_EQ(reloads_, 1);
}

// The shared machinery, one table over the three windows.
TEST_F(EditorsTest, RowMachineryOverTheThreeWindows) {
  // Each window gets four entries, so the same row numbers and expectations hold for all three.
  QList<SecureSSID> secure;
  for (const char* name : {"one", "two", "three", "four"})
    secure.append({name, "WPA2", QString(name) + "key", true, {}});
  std::vector<RowListEditor*> editors = {
      OpenUnits(kFourUnits),
      Open<formHotSpots_Edit>(QStringList{"one", "two", "three", "four"},
                              formHotSpots_Edit::Hooks{[] { return QString("Permitted"); }, {}}),
      Open<formSecureHotSpots_Edit>(secure, formSecureHotSpots_Edit::Hooks{})};
  for (RowListEditor* e : editors) {
    SCOPED_TRACE(e->windowTitle().toStdString());
    // The height and the third entry are taken before the deletion, which changes both.
    const int height = e->height();
    const QString third = e->Row(3).cells[0].text;
    // Delete row 2 of 4: rows 1, 3, 4 remain, numbered 1 to 3, row 3 current, 20 pixels shorter.
    e->SetCurrentRow(2);
    e->cmdDeleteRow->click();
    ASSERT_EQ(e->RowCount(), 3);
    EXPECT_EQ(e->Row(2).cells[0].text, third);
    EXPECT_EQ(e->CurrentRow(), 3);
    EXPECT_EQ(e->height(), height - 20);
    EXPECT_EQ(e->cmdDeleteRow->text(), "Delete\nRow 3");
    EXPECT_FALSE(e->cmdMoveRowDn->isEnabled());
    // Move down from row 1: the entry is in row 2, row 2 current.
    e->SetCurrentRow(1);
    EXPECT_FALSE(e->cmdMoveRowUp->isEnabled());
    // Taken before the move, to recognise the entry in its new row.
    const QString first = e->Row(1).cells[0].text;
    e->cmdMoveRowDn->click();
    EXPECT_EQ(e->Row(2).cells[0].text, first);
    EXPECT_EQ(e->CurrentRow(), 2);
    EXPECT_EQ(e->cmdMoveRowUp->text(), "Move\nRow 2 Up");
    // Backspace at the start and Delete at the end change nothing; with a selection they
    // remove exactly the selection.
    EditorCell* cell = e->CellWidget(2, 0);
    // For the hotspot name "one", removing two characters from position 1 leaves "o", and removing
    // the first then leaves nothing, which is text.mid(3). The unit ID goes from 12 characters to
    // 10 and then 9.
    const QString text = e->Row(2).cells[0].text;
    cell->setCursorPosition(0);
    Key(cell, Qt::Key_Backspace);
    cell->setCursorPosition(static_cast<int>(text.size()));
    Key(cell, Qt::Key_Delete);
    EXPECT_EQ(e->Row(2).cells[0].text, text);
    cell->setSelection(1, 2);
    Key(cell, Qt::Key_Delete);
    EXPECT_EQ(e->Row(2).cells[0].text, text.left(1) + text.mid(3));
    cell->setSelection(0, 1);
    Key(cell, Qt::Key_Backspace);
    EXPECT_EQ(e->Row(2).cells[0].text, text.mid(3));
    // Esc neither edits nor closes; Enter presses no button; header cells take no key.
    Key(cell, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    // Apply gets the focus first, so an Enter that acts on the focused button would be noticed.
    e->cmdApply->setFocus();
    Key(e->cmdApply, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->Row(2).cells[0].text, text.mid(3));
    // Row 0 is the header row; typing there must change neither its text nor the current row.
    const QString header = e->CellWidget(0, 0)->text();
    Type(e->CellWidget(0, 0), "x");
    EXPECT_EQ(e->CellWidget(0, 0)->text(), header);
    EXPECT_EQ(e->CurrentRow(), 2);
  }
}

// Tries the ways text can enter or leave a line edit without plain typing. Each must leave the
// cell as it was, and silently, unlike a refused typed character.
TEST_F(EditorsTest, NoRoadButTheRulesChangesACell) {
  auto* e = Open<formHotSpots_Edit>(QStringList{"home"}, formHotSpots_Edit::Hooks{});
  EditorCell* cell = e->CellWidget(1, 0);
  QApplication::clipboard()->setText("pasted");
  // With the cursor inside the word, a paste that got through would split "home".
  cell->setCursorPosition(2);
  Key(cell, Qt::Key_V, Qt::ControlModifier, "\x16");
  Key(cell, Qt::Key_Insert, Qt::ShiftModifier);
  // Cut needs a selection, or it would have nothing to remove and the check would prove nothing.
  cell->selectAll();
  Key(cell, Qt::Key_X, Qt::ControlModifier, "\x18");
  Key(cell, Qt::Key_Z, Qt::ControlModifier, "\x1a");
  // On X11 a middle click pastes, without any key event.
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent middle(type, QPointF(5, 5), cell->mapToGlobal(QPointF(5, 5)), Qt::MiddleButton, Qt::MiddleButton,
                       Qt::NoModifier);
    QApplication::sendEvent(cell, &middle);
  }
  // Input methods commit text in their own event, past any check made on key presses.
  QInputMethodEvent im;
  im.setCommitString("ime");
  QApplication::sendEvent(cell, &im);
  QMimeData mime;
  mime.setText("dropped");
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(cell, &drop);
  // No event carries this change, so filtering events alone would not stop it.
  cell->insert("direct");  // a programmatic insert stands for any road left open
  // The widget's text and the row's entry could drift apart, so both are checked.
  EXPECT_EQ(cell->text(), "home");
  EXPECT_EQ(e->Row(1).cells[0].text, "home");
  EXPECT_TRUE(messages_->shown.isEmpty());
  EXPECT_EQ(cell->contextMenuPolicy(), Qt::NoContextMenu);
}

// Types one refused character per case and expects exactly one message and an unchanged cell.
// U+20AC and U+3042 lie above 0xFF and a tab below 0x20, the bounds Storable sets; "~" is tried in
// a description, where it would end the unit entry early.
TEST_F(EditorsTest, CharactersTheListsCannotHoldAreRefused) {
  auto* units = OpenUnits(kFourUnits);
  auto* plain = Open<formHotSpots_Edit>(QStringList{"home"}, formHotSpots_Edit::Hooks{});
  const struct {
    EditorCell* cell;
    QString typed;
    const char* message;
  } cases[] = {
      {units->CellWidget(1, 1), "\"", "This character cannot be stored in the list"},
      {units->CellWidget(1, 1), "~", "This character cannot be stored in the list"},
      {units->CellWidget(1, 1), QString(QChar(0x20AC)), "This character cannot be stored in the list"},
      {units->CellWidget(1, 1), "\t", "This character cannot be stored in the list"},
      {plain->CellWidget(1, 0), "\"", "This character cannot be stored in the list"},
      {plain->CellWidget(1, 0), QString(QChar(0x3042)), "This character cannot be stored in the list"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the count of one belongs to this character alone.
    messages_->shown.clear();
    const QString before = c.cell->text();
    Type(c.cell, c.typed);
    ASSERT_EQ(messages_->shown.size(), 1) << c.typed.toStdString();
    EXPECT_EQ(messages_->shown[0].text, c.message);
    EXPECT_EQ(c.cell->text(), before);
  }
  messages_->shown.clear();
  // Enter arrives with the text "\r", a control character, so a cell treats it as typed input and
  // refuses it.
  Key(units->CellWidget(1, 1), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(messages_->shown.size(), 1) << "Enter in a description";
  Type(units->CellWidget(1, 1), QString(QChar(0xE9)));  // Latin-1 is fine
  // Only the presence of the character is checked, since the cursor position was not set.
  EXPECT_TRUE(units->Row(1).cells[1].text.contains(QChar(0xE9)));
}

TEST_F(EditorsTest, CancelLeavesTheSettingsFileByteIdentical) {
  // Saved first so that the file exists with content before the editor opens.
  Library::SaveSettingX(Library::kApp, Library::kSection, "SSIDs", FormatSSIDs({"home", "work"}));
  const QByteArray before = FileBytes(Registry());
  // Without this check, a wrong path would give two empty reads that compare equal.
  ASSERT_FALSE(before.isEmpty());
  auto* e = Open<formHotSpots_Edit>(QStringList{"home", "work"}, formHotSpots_Edit::Hooks{});
  // An added row, typed text and a deleted row give Cancel real changes to discard.
  e->AddRow();
  Type(e->CellWidget(3, 0), "cafe");
  e->DeleteRow(1);
  QPointer<RowListEditor> alive(e);
  e->cmdCancel->click();
  QApplication::processEvents();
  // processEvents does not carry out deferred deletes here, so they are sent explicitly; the
  // QPointer turns null once the editor is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(FileBytes(Registry()), before);
}

// Covers when a plain hotspot list may be applied: an unfilled or empty name in any tested row
// blocks it, while an emptied list is accepted and stored.
TEST_F(EditorsTest, HotSpotNamesAndTheUnfilledRow) {
  int loads = 0;
  QString mode = "Permitted";
  // Both hooks capture by reference, so they see the current mode and count into loads.
  auto* e = Open<formHotSpots_Edit>(QStringList{}, formHotSpots_Edit::Hooks{[&] { return mode; }, [&] { ++loads; }});
  EXPECT_EQ(e->Row(1).cells[0].color, CellColor::Placeholder);
  EXPECT_FALSE(e->cmdDeleteRow->isEnabled());
  EXPECT_FALSE(e->cmdApply->isEnabled());
  e->CellWidget(1, 0)->selectAll();
  Type(e->CellWidget(1, 0), "home");
  // Red does not block Apply here, unlike an ID that is short of its digits in the unit window.
  EXPECT_EQ(e->Row(1).cells[0].color, CellColor::Red);
  EXPECT_TRUE(e->cmdApply->isEnabled());
  // A new placeholder row moved up still blocks Apply.
  e->AddRow();
  e->cmdMoveRowUp->click();
  // The unfilled state travels with the entry, so Apply cannot be decided by looking at the last
  // row only.
  EXPECT_TRUE(e->Row(1).unfilled);
  EXPECT_FALSE(e->cmdApply->isEnabled());
  e->CellWidget(1, 0)->selectAll();
  Type(e->CellWidget(1, 0), "x");
  // Removing the only character leaves an empty name, no longer a placeholder but still not
  // storable.
  Key(e->CellWidget(1, 0), Qt::Key_Backspace);
  EXPECT_FALSE(e->cmdApply->isEnabled()) << "an empty name";
  Type(e->CellWidget(1, 0), "works");
  EXPECT_TRUE(e->cmdApply->isEnabled());
  // 32 characters at most; a selection makes room.
  EditorCell* cell = e->CellWidget(2, 0);
  // Row 2 holds "home", so 4 + 28 fills the cell to 32 and the "b" would be the 33rd.
  cell->setCursorPosition(4);
  Type(cell, QString(28, 'a'));
  messages_->shown.clear();
  Type(cell, "b");
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_EQ(messages_->shown[0].text, "Enter up to 32 characters");
  EXPECT_EQ(messages_->shown[0].title, "Wandorel key entry error");
  // The first letter typed replaces all 32 characters, and the other three then fit.
  cell->setSelection(0, 32);
  Type(cell, "home");
  e->cmdApply->click();
  // Each name is preceded by its length in two digits: "works" gives 05 and "home" gives 04, in
  // row order.
  EXPECT_EQ(Stored("SSIDs"), "05works04home");
  EXPECT_EQ(loads, 1);

  mode = "Prohibited";
  auto* emptied = Open<formHotSpots_Edit>(QStringList{"gone"}, formHotSpots_Edit::Hooks{[&] { return mode; }, {}});
  ASSERT_TRUE(emptied->cmdDeleteRow->isEnabled());
  // Deleting the only row leaves no rows and CurrentRow 0, and Apply stays enabled so that an
  // empty list can be stored.
  emptied->cmdDeleteRow->click();
  EXPECT_EQ(emptied->RowCount(), 0);
  EXPECT_EQ(emptied->CurrentRow(), 0);
  EXPECT_TRUE(emptied->cmdApply->isEnabled());
  emptied->cmdApply->click();
  EXPECT_EQ(Stored("SSIDs"), "");
}

// Checks that a typed key is readable only through the settings parser, and that an entry whose
// key cannot be opened passes through an edit unharmed.
TEST_F(EditorsTest, SecureKeysAreSealedAndNeverStoredInClear) {
  // A stored entry sealed under another key file cannot be read here.
  const QString otherKey = Path("other.key");
  // The variable must name the other key file while the entry is sealed and be set back before
  // parsing; otherwise the key would be readable.
  qputenv("WANDOREL_KEY_FILE", otherKey.toLocal8Bit());
  const QString foreign = FormatSecureSSIDs({{"far", "WEP", "farkey", true, {}}});
  qputenv("WANDOREL_KEY_FILE", Path("config/secret.key").toLocal8Bit());
  QFile::remove(otherKey);
  const QList<SecureSSID> stored = ParseSecureSSIDs(foreign);
  // The rest of the test means nothing if this key can be read.
  ASSERT_FALSE(stored[0].keyReadable);

  auto* e = Open<formSecureHotSpots_Edit>(stored, formSecureHotSpots_Edit::Hooks{});
  e->cmdAddRow_Click();
  // An unfilled key cell shows its hint in plain text; the echo mode turns to Password once a key
  // is typed.
  EXPECT_EQ(e->Row(2).cells[2].text, "Key");
  EXPECT_EQ(e->Row(2).cells[2].color, CellColor::Header);
  EXPECT_EQ(e->CellWidget(2, 2)->echoMode(), QLineEdit::Normal);
  QStringList cycle;
  // There are five protocols, so the sixth press comes round to WEP, the value expected after
  // Apply.
  for (int i = 0; i < 6; ++i) {
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(3, 3), e->CellWidget(2, 1)->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e->CellWidget(2, 1), &click);
    cycle << e->Row(2).cells[1].text;
  }
  EXPECT_EQ(cycle, QStringList({"WEP", "WPA", "WPA-E", "WPA2", "WPA2-E", "WEP"}));
  e->CellWidget(2, 0)->selectAll();
  Type(e->CellWidget(2, 0), "cafe");
  EXPECT_FALSE(e->cmdApply->isEnabled()) << "the key still reads Key";
  e->CellWidget(2, 2)->selectAll();
  Type(e->CellWidget(2, 2), "s3cr3tZq");
  EXPECT_EQ(e->CellWidget(2, 2)->echoMode(), QLineEdit::Password);
  ASSERT_TRUE(e->cmdApply->isEnabled());
  e->cmdApply->click();

  const QList<SecureSSID> back = ParseSecureSSIDs(Stored("SecureSSIDs"));
  ASSERT_EQ(back.size(), 2);
  EXPECT_FALSE(back[0].keyReadable);
  // The key could not be opened, so the sealed bytes themselves must be kept when another row is
  // edited.
  EXPECT_EQ(back[0].sealedKey, stored[0].sealedKey) << "written back byte-identical";
  EXPECT_EQ(back[1].key, "s3cr3tZq");
  EXPECT_EQ(back[1].protocol, "WEP");
  // Searches each file below the test directory, not just the settings file, so a copy left
  // elsewhere is found too.
  QDirIterator files(dir_.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) EXPECT_FALSE(FileBytes(files.next()).contains("s3cr3tZq")) << files.filePath().toStdString();
  for (const auto& m : messages_->shown) EXPECT_FALSE(m.text.contains("s3cr3tZq"));
}

// At 20 pixels a row, 200 rows would need 4000 pixels, so the window stops at the work area and
// shows a part of the list.
TEST_F(EditorsTest, RowsBeyondTheWorkAreaScroll) {
  QStringList names;
  for (int i = 1; i <= 200; ++i) names << QString("net%1").arg(i);
  auto* e = Open<formHotSpots_Edit>(names, formHotSpots_Edit::Hooks{});
  EXPECT_LE(e->height(), workArea_.height());
  EXPECT_NE(e->CellWidget(200, 0), nullptr) << "the current (last) row is shown";
  // A row scrolled out of view has no widget, so CellWidget can return null for a valid row.
  EXPECT_EQ(e->CellWidget(1, 0), nullptr);
  e->SetCurrentRow(200);
  e->cmdMoveRowUp->click();
  // The moved row must still be in view, and the pointer is checked before its use on the next
  // line.
  ASSERT_NE(e->CellWidget(199, 0), nullptr);
  EXPECT_EQ(e->CellWidget(199, 0)->text(), "net200");
}

}  // namespace
