/*
 * Checks the small building blocks under the display's windows and menus: the registered main
 * form, the window that is created on first use, and menu items with their indexed arrays. Apart
 * from the main form, each test builds its own local object, so nothing here depends on the real
 * menu tree.
 */
#include <QMenu>

#include "display_fixture.h"
#include "run_error.h"
#include "shell/default_instance.h"
#include "shell/menu_item.h"

namespace {

class SkeletonTest : public DisplayFixture {};

TEST_F(SkeletonTest, MainFormIsTheOneWindow) {
  formMain& form = MakeMainForm();
  EXPECT_EQ(MainForm(), &form);
  // Destroying the form must also clear what MainForm() returns, or later callers would hold a
  // dangling pointer.
  form_.reset();
  EXPECT_EQ(MainForm(), nullptr);
}

TEST_F(SkeletonTest, DefaultInstanceLoadsOnTouchAndUnloadsFresh) {
  DefaultInstance<QWidget> window;
  EXPECT_FALSE(window.IsLoaded());
  window.Unload();  // nothing when not loaded
  QWidget* first = &window.Get();
  EXPECT_EQ(&window.Get(), first);
  window.Unload();
  EXPECT_FALSE(window.IsLoaded());
  window.Get();
  EXPECT_TRUE(window.IsLoaded());
}

TEST_F(SkeletonTest, MenuArraysKeepIndexOrderWithGaps) {
  MenuItemArray items(QStringLiteral("mnuTest"));
  items.Load(0).SetCaption(QStringLiteral("(Array)"));
  items.Load(3);
  EXPECT_EQ(items.LBound(), 0);
  EXPECT_EQ(items.UBound(), 3);
  // A newly loaded element takes over the caption of the existing one, so item 3 shows item 0's
  // text until it is given its own.
  EXPECT_EQ(items(3).Caption(), QStringLiteral("(Array)"));
  // Indexes 1 and 2 lie within the bounds but were never loaded. Touching one is an error, and so
  // is loading an index twice.
  EXPECT_THROW(items(1), RunError);
  EXPECT_THROW(items.Load(3), RunError);

  int clicked = -1;
  items.SetHandler([&](int index) { clicked = index; });
  items(3).Action()->trigger();
  EXPECT_EQ(clicked, 3);

  MenuItem item(QStringLiteral("Time&line"));
  item.SetShortcutLabel(QStringLiteral("Ctrl+L"));
  item.SetChecked(true);
  EXPECT_EQ(item.Action()->text(), QStringLiteral("Time&line\tCtrl+L"));
  // The label after the tab is display text only; the action owns no key sequence that could fire.
  EXPECT_TRUE(item.Action()->shortcut().isEmpty());
  item.Action()->trigger();  // the item's own check mark holds
  EXPECT_TRUE(item.Action()->isChecked());
}

}  // namespace
