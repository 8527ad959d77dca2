/*
 * Exercises the display's menu tree through its QAction objects, checking both the layout of the
 * tree and what a click does to the main window, the stored settings and the recorded services.
 * The menu form comes from Mnu(), while messages, popups and opened addresses land in lists that
 * DisplayFixture keeps for the test to read. Tests that trigger an action call StartMainForm()
 * first, so that the click has a running form to act on. Sets of loaded items join their menu only
 * when it is about to show, so tests that read such a menu emit aboutToShow themselves.
 */
#include <QMenu>
#include <QSet>
#include <functional>

#include "display_fixture.h"
#include "shell/menu_routes.h"

namespace {

class MenuTest : public DisplayFixture {};

TEST_F(MenuTest, EveryRouteNamesAnItemOfTheTreeOnce) {
  formMnu& mnu = Mnu();
  QSet<QString> names;
  for (const MenuRoute& route : MenuRoutes()) {
    const QString name = QString::fromLatin1(route.item);
    EXPECT_FALSE(names.contains(name)) << route.item;
    names.insert(name);
    // A route may name a single item or a whole array, so a hit in either lookup is enough. The
    // misspelled name of a route would fail both.
    EXPECT_TRUE(mnu.Item(name) || mnu.Array(name)) << route.item;
  }
  // Duplicates have already failed above, so this pins the number of distinct routes. Adding or
  // removing a route means changing it here too.
  EXPECT_EQ(names.size(), 51);
  EXPECT_EQ(mnu.mnuAlertsTextMeProviderArray(3).Caption(), "&3 AT&T (txt.att.net)");
  // The tag joins the carrier's name and its mail domain with "~"; section('~', 1) takes the part
  // after it, here "email.uscc.net". Carriers 6 and 7 are two items with one domain.
  EXPECT_EQ(mnu.mnuAlertsTextMeProviderArray(21).Tag(), "US Cellular~email.uscc.net");
  EXPECT_EQ(mnu.mnuAlertsTextMeProviderArray(6).Tag().section('~', 1),
            mnu.mnuAlertsTextMeProviderArray(7).Tag().section('~', 1));
  EXPECT_EQ(mnu.mnuViewTimeline.Action()->text(), "Time&line\tCtrl+L");
  EXPECT_FALSE(mnu.mnuReports.Visible());
}

// Clicks on the items reach the main window's members of the same name.
TEST_F(MenuTest, ClicksAreForwardedToTheMainWindow) {
  formMain& form = StartMainForm();
  formMnu& mnu = Mnu();

  mnu.mnuOptionsUOM_Array(1).Action()->trigger();
  EXPECT_EQ(Module1::UOM, 1);
  EXPECT_EQ(StoredSetting("Unit Of Measure"), "1");

  mnu.mnuoptionsOnStartupLoadArray(3).Action()->trigger();
  EXPECT_EQ(StoredSetting("LoadOnStartup"), "Load Last 24 Hrs Data");

  mnu.mnuOptionsHotSpotsArray(1).Action()->trigger();  // opens the editor: no index, no change
  // The list starts as "Permitted", so one click on the change item stores the other mode.
  mnu.mnuOptionsHotSpotsChange.Action()->trigger();
  EXPECT_EQ(StoredSetting("SSID_List_Mode"), "Prohibited");

  const qsizetype shown = messages_->shown.size();
  mnu.mnuHelpFAQs.Action()->trigger();
  EXPECT_EQ(openedUrls_, QList<QUrl>{QUrl("http://127.0.0.1:18780/FAQs.html")});
  EXPECT_EQ(messages_->shown.size(), shown) << "a browser took the page: nothing to show";

  mnu.mnuExit.Action()->trigger();
  EXPECT_TRUE(form.Unloaded());
}

// The desktop's own opener, with no web browser on this machine (and none offscreen): the FAQs'
// address is shown instead of nothing.
TEST_F(MenuTest, FaqsWithoutAWebBrowserShowTheAddress) {
  StartMainForm();
  // Puts the real opener in place of the fixture's recording one, after the start, so that the
  // click takes the path where opening fails.
  Services().openUrl = DesktopServices().openUrl;
  messages_->shown.clear();
  Mnu().mnuHelpFAQs.Action()->trigger();
  ASSERT_EQ(MessageTexts().size(), 1);
  EXPECT_EQ(MessageTexts()[0],
            "No web browser could be opened to show the FAQs.\r\n\r\n"
            "Open this address in a web browser:\r\nhttp://127.0.0.1:18780/FAQs.html");
  EXPECT_EQ(messages_->shown.back().icon, MsgIcon::Information);
}

TEST_F(MenuTest, AFailingCommandIsShownAndTheDisplayGoesOn) {
  formMain& form = StartMainForm();
  // The phone command looks up the carrier item by this index, so the lookup raises error 9 inside
  // the click. The error has to end as a message and must not unload the form.
  Module1::MobileProviderIndex = 50;  // no such carrier item
  Mnu().mnuAlertsTextMePhone.Action()->trigger();
  EXPECT_EQ(MessageTexts().value(0), "Error 9: Subscript out of range");
  EXPECT_FALSE(form.Unloaded());
}

TEST_F(MenuTest, CheckMenuItemLeavesOneMarkOrNone) {
  MenuItemArray& stale = Mnu().mnuAlertsStaleArray;
  Module1::CheckMenuItem(stale, 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(stale(i).Checked(), i == 5);
  // An index without an item is no error here: it matches nothing, so the earlier mark on 5 is
  // cleared and none is set.
  Module1::CheckMenuItem(stale, 7);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(stale(i).Checked());
  MenuItemArray& providers = Mnu().mnuAlertsTextMeProviderArray;
  Module1::CheckMenuItem(providers, 97);  // separators too
  EXPECT_TRUE(providers(97).Checked());
  EXPECT_FALSE(providers(1).Checked());
}

TEST_F(MenuTest, PopupFromTheMenuButtonGreysThePlaceItems) {
  formMain& form = StartMainForm();
  formMnu& mnu = Mnu();
  EXPECT_FALSE(mnu.mnuPopupZoneFinish.Visible());
  EXPECT_FALSE(mnu.mnuPopupZoneSeparator.Visible());
  form.pctMenu_Click();
  ASSERT_EQ(popups_.size(), 1);
  EXPECT_FALSE(mnu.mnuPopupBeenHere.Enabled());
  EXPECT_FALSE(mnu.mnuPopupDsplyDataPoints.Enabled());
  form.ShowPopupMenu(true);
  EXPECT_TRUE(mnu.mnuPopupBeenHere.Enabled());
  EXPECT_TRUE(mnu.mnuPopupDsplyDataPoints.Enabled());
  form.lblMenu->setText("menu");  // compared exactly
  form.pctMenu_Click();
  EXPECT_EQ(popups_.size(), 2);
}

TEST_F(MenuTest, LoadedItemsKeepIndexOrderInTheirMenu) {
  MenuItemArray& units = Mnu().mnuOptionsMUArray;
  // Loaded in the order 2, 1 on purpose: the menu must sort by index and not by time of loading.
  units.Load(2).SetCaption("two");
  units.Load(1).SetCaption("one");
  emit Mnu().mnuOptionsMU.SubMenu()->aboutToShow();
  QStringList texts;
  for (QAction* a : Mnu().mnuOptionsMU.SubMenu()->actions())
    if (a->isVisible()) texts.append(a->text());
  EXPECT_EQ(texts,
            (QStringList{"(no mobile units declared)", "one", "two", "", "Edit Mobile Unit List", "&Demo Mode"}));
}

// A separator is a plain line; the style would draw any text on it as a heading.
TEST_F(MenuTest, SeparatorsOfTheWholeTreeCarryNoText) {
  StartMainForm();
  int separators = 0;
  // A std::function rather than auto, because the lambda calls itself by name for each submenu.
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    emit menu->aboutToShow();  // the loaded sets join their menus on showing
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) {
        ++separators;
        EXPECT_EQ(a->text(), "") << menu->title().toStdString();
      }
      if (a->menu()) walk(a->menu());
    }
  };
  walk(Mnu().mnuMain.SubMenu());
  // The lower bound keeps the test from passing on a walk that met no separators at all.
  EXPECT_GE(separators, 10);
}

}  // namespace
