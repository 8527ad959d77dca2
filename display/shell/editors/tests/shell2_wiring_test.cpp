// The started display: hot keys act on the unit menu, the editors open from their menu commands
// and write through the settings and the menu readers, the Data Server items follow a run.
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

#include "beeper.h"
#include "display_fixture.h"
#include "shell/editors/row_list_editor.h"
#include "shell/form_mnu.h"
#include "shell/keys/hot_key_hooks.h"

namespace {

// Counts beeps and stores three units before the main form starts, because the form fills its unit
// menu from that setting.
class Shell2WiringTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    SetBeepHook([this] { ++beeps_; });
    ResetHotKeys();
    WriteSettings(
        {{"Demo Mode", "False"}, {"Mobile Units", "X00000000000AVan A~X00000000000BVan B~-00000000000CUnit #3~"}});
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed before the fixture goes away.
    SetBeepHook(nullptr);
    DisplayFixture::TearDown();
  }
  int beeps_ = 0;
};

// Takes one unit list through the hot key, the menu and the editor, then back into the menu after
// Apply.
TEST_F(Shell2WiringTest, DigitKeyShowsOneUnitAndTheUnitEditorStoresTheList) {
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded()) << MessageTexts().join("\n").toStdString();
  formMnu& mnu = Mnu();
  ASSERT_EQ(mnu.mnuOptionsMUArray.UBound(), 3);
  ASSERT_NE(form.FocusGetter(), nullptr);

  form.activateWindow();
  // The window system grants activation and focus later, so each is awaited before the key goes to
  // the focused widget.
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::activeWindow() == &form; }));
  form.FocusGetter()->setFocus();
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::focusWidget() == form.FocusGetter(); }));
  QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, 11, 0, 0, "2");
  QApplication::sendEvent(QApplication::focusWidget(), &two);
  // Unit 1 was stored with an X, so the digit key cleared it as well as choosing unit 2.
  EXPECT_FALSE(mnu.mnuOptionsMUArray(1).Checked());
  EXPECT_TRUE(mnu.mnuOptionsMUArray(2).Checked());
  EXPECT_GE(beeps_, 1);

  form.mnuOptionsMUEdit_Click();
  auto* editor = form.findChild<RowListEditor*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), "Wandorel mobile unit assignment window");
  ASSERT_EQ(editor->RowCount(), 3);
  EXPECT_TRUE(editor->Row(2).checked);
  EXPECT_EQ(editor->Row(3).cells[0].text, "00000000000C");
  form.mnuOptionsMUEdit_Click();
  EXPECT_EQ(form.findChildren<RowListEditor*>().size(), 1) << "brought to the front, not made again";
  editor->SetCurrentRow(1);
  editor->cmdDeleteRow->click();
  // Answering No keeps Apply from reloading the map.
  messages_->answer = MsgAnswer::No;
  editor->cmdApply->click();
  // The last unit is now in row 2 but keeps the name "Unit #3".
  EXPECT_EQ(StoredSetting("Mobile Units"), "X00000000000BVan B~-00000000000CUnit #3~") << "a stored name kept";
  EXPECT_EQ(mnu.mnuOptionsMUArray.UBound(), 2) << "the menu rebuilt from the stored list";
}

// Opens the two hotspot windows in turn and tells them apart by title, as both are found through
// their shared base type.
TEST_F(Shell2WiringTest, HotSpotEditorsOpenFromTheirCommands) {
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded());
  form.mnuOptionsSecureHotSpotsEdit_Click();
  auto* secure = form.findChild<RowListEditor*>();
  ASSERT_NE(secure, nullptr);
  EXPECT_EQ(secure->windowTitle(), "Wandorel Wi-Fi Secure HotSpots List");
  secure->close();
  // The closed editor stays a child of the form until its deferred delete runs, and findChild
  // could return it instead of the next one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  form.mnuOptionsHotSpotsEdit_Click();
  auto* plain = form.findChild<RowListEditor*>();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->windowTitle(), "Wandorel Wi-Fi HotSpots Edit Window");
}

}  // namespace
