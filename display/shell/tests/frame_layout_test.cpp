/*
 * Drives the main form's handlers, mostly by direct calls, and checks where the window, browser,
 * timeline, handles and buttons end up. Each test writes window settings, starts the form from
 * them, then plays clicks, drags, resizes or timer ticks and reads back geometry, captions,
 * Module1 state or stored bounds. A new timeline height reaches the layout through Form_Resize, so
 * tests that change it run that pass themselves. Module1's variables are shared globals, so the
 * order of steps within a test matters.
 */
#include <QTest>

#include "display_fixture.h"
#include "shell/form_mnu.h"

namespace {

class FrameLayoutTest : public DisplayFixture {
 protected:
  // A normal window at 0, 0, 1000 x 700.
  formMain& StartNormal(QRect bounds = {0, 0, 1000, 700}) {
    // The settings have to be written before the start, which takes the window's bounds from them.
    WriteSettings({{"WindowState", "0"},
                   {"WindowPos_L", QString::number(bounds.x())},
                   {"WindowPos_T", QString::number(bounds.y())},
                   {"WindowPos_W", QString::number(bounds.width())},
                   {"WindowPos_H", QString::number(bounds.height())}});
    formMain& form = StartMainForm();
    EXPECT_FALSE(form.Unloaded());
    return form;
  }
  // A setting that was not stored reads as -1, which no expected rectangle here contains, so a
  // missing write fails the comparison.
  QRect StoredBounds() const {
    return QRect(
        StoredSetting("WindowPos_L").value_or("-1").toInt(), StoredSetting("WindowPos_T").value_or("-1").toInt(),
        StoredSetting("WindowPos_W").value_or("-1").toInt(), StoredSetting("WindowPos_H").value_or("-1").toInt());
  }
  // Plays a whole drag. The release falls on the last move's point, or on the press point when
  // there are no moves, so it adds no movement of its own.
  void Drag(formMain& form, int piece, QPoint from, QList<QPoint> moves) {
    form.pctSizer_MouseDown(piece, from);
    for (QPoint to : moves) form.pctSizer_MouseMove(piece, to);
    form.pctSizer_MouseUp(piece, moves.isEmpty() ? from : moves.last());
  }
};

TEST_F(FrameLayoutTest, ThousandBySevenHundredWithAndWithoutATimeline) {
  formMain& form = StartNormal();
  ASSERT_EQ(form.size(), QSize(1000, 700));
  // The buttons are placed from the right edge in steps of 23: 1000 - 96, - 73, - 50 and - 27.
  EXPECT_EQ(form.pctButton_Minimize->pos(), QPoint(904, 4));
  EXPECT_EQ(form.pctButton_Maximize->pos(), QPoint(927, 4));
  EXPECT_EQ(form.pctButton_FullScreen->pos(), QPoint(950, 4));
  EXPECT_EQ(form.pctButton_Exit->pos(), QPoint(973, 4));
  EXPECT_FALSE(form.pctButton_Normal->isVisibleTo(&form));
  // Edge handles are centred: 700 / 2 - 12 = 338 and 1000 / 2 - 12 = 488. On the far edges they
  // start 6 inside, as in 700 - 6 = 694.
  EXPECT_EQ(form.pctSizer[3]->pos(), QPoint(0, 338));
  EXPECT_EQ(form.pctSizer[11]->pos(), QPoint(488, 694));
  EXPECT_EQ(form.pctSizer[19]->pos(), QPoint(994, 338));
  EXPECT_EQ(form.pctSizer[27]->pos(), QPoint(488, 0));
  EXPECT_EQ(form.pctSizer[15]->geometry(), QRect(0, 699, 1000, 1));
  EXPECT_EQ(form.pctSizer[23]->geometry(), QRect(999, 0, 1, 700));
  EXPECT_TRUE(form.pctSizer[0]->isVisibleTo(&form));
  EXPECT_EQ(StoredBounds(), QRect(0, 0, 1000, 700));

  form.frameTimeLine->resize(1000, 83);
  // Drops what the start wrote to the page, so each field below must be written exactly once by
  // this single pass.
  browser_->writes.clear();
  form.Form_Resize();
  EXPECT_EQ(form.frameTimeLine->geometry(), QRect(0, 617, 1000, 83));
  // The browser gets the height that the timeline leaves, 700 - 83 = 617, and is 18 wider than the
  // window.
  EXPECT_EQ(form.WB->size(), QSize(1018, 617));
  EXPECT_EQ(browser_->WritesOf("TxtX"), QStringList{"997"});
  EXPECT_EQ(browser_->WritesOf("TxtY"), QStringList{"612"});
  EXPECT_EQ(browser_->WritesOf("TxtP"), QStringList{"+000.000000+000.000000"});
  // The two bars cross at (501, 308): 296 + 12 = 308 is the middle of the upright one, 489 + 12 =
  // 501 that of the level one.
  EXPECT_EQ(form.X_Center[1]->geometry(), QRect(501, 296, 1, 25));
  EXPECT_EQ(form.X_Center[0]->geometry(), QRect(489, 308, 25, 1));

  // Nothing changed size: no page field, no re-centring.
  browser_->writes.clear();
  form.Form_Resize();
  EXPECT_TRUE(browser_->writes.isEmpty());

  // A frame taller than the window.
  form.frameTimeLine->resize(1000, 900);
  form.Form_Resize();
  // 700 - 900 would be negative, so the height stops at 0.
  EXPECT_EQ(form.WB->height(), 0);
}

TEST_F(FrameLayoutTest, PassesUnderResizeLockAndWhileMinimisedDoNothing) {
  formMain& form = StartNormal();
  player_->commands.clear();
  Module1::ResizeLock = true;
  const int lockedHeight = form.WB->height();
  // A changed frame gives the locked pass something to ignore; without the lock the browser would
  // lose 83 in height.
  form.frameTimeLine->resize(1000, form.frameTimeLine->height() + 83);
  form.Form_Resize();
  EXPECT_TRUE(player_->commands.isEmpty());
  EXPECT_EQ(form.WB->height(), lockedHeight);
  EXPECT_EQ(form.WB->height(), 700 - (4 * 21 + 20));  // the four demo units' timeline, as laid out at start
  Module1::ResizeLock = false;

  form.pctButton_Minimize_Click();
  ASSERT_TRUE(form.isMinimized());
  // Read after the minimise, so that only a write by the resize pass can make a difference.
  const QByteArray before = SettingsBytes();
  const int browserHeight = form.WB->height();
  form.frameTimeLine->resize(1000, 50);
  form.Form_Resize();
  EXPECT_EQ(player_->commands.mid(player_->commands.size() - 2), (QStringList{"Notify=False", "Stop"}));
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(form.WB->height(), browserHeight);
  EXPECT_EQ(Module1::WindowMode, 1);

  form.setWindowState(Qt::WindowNoState);  // restored by the system
  EXPECT_EQ(Module1::WindowMode, 0);
  // The restore catches up with the frame that was resized while minimised: 700 - 50 = 650.
  EXPECT_EQ(form.WB->height(), 650);
}

TEST_F(FrameLayoutTest, WindowModesKeepTheNormalBounds) {
  // WindowMode is 0 for normal, 1 for minimised, 2 for maximised and 99 for full screen. These
  // bounds have to outlast each switch between them.
  const QRect normal(100, 50, 700, 500);
  formMain& form = StartNormal(normal);
  // isVisibleTo tells whether a control would show along with the form, so the form itself need
  // not be visible.
  const auto shown = [&form](QWidget* w) { return w->isVisibleTo(&form); };

  form.pctButton_Maximize_Click();
  EXPECT_EQ(Module1::WindowMode, 2);
  EXPECT_EQ(form.geometry(), workArea_);
  // From here the settings hold the work area, so they cannot be the source of the normal bounds
  // that come back later.
  EXPECT_EQ(StoredBounds(), workArea_);  // mode 2 keeps the normal system state
  EXPECT_TRUE(shown(form.pctButton_Normal));
  EXPECT_FALSE(shown(form.pctButton_Maximize));
  // Normal takes the place of Maximize, 73 from the right of the 1280 wide work area.
  EXPECT_EQ(form.pctButton_Normal->x(), 1280 - 73);
  EXPECT_FALSE(shown(form.pctSizer[0]));

  form.pctButton_FullScreen_Click();
  EXPECT_EQ(Module1::WindowMode, 99);
  EXPECT_TRUE(Module1::FullScreen);
  EXPECT_TRUE(form.isFullScreen());
  EXPECT_FALSE(shown(form.pctButton_FullScreen));
  EXPECT_TRUE(shown(form.pctButton_Maximize));
  // The hidden full-screen button frees the place 50 from the right, and Maximize moves into it.
  EXPECT_EQ(form.pctButton_Maximize->x(), form.width() - 50);

  form.pctButton_Normal_Click();
  EXPECT_EQ(Module1::WindowMode, 0);
  EXPECT_FALSE(form.isFullScreen());
  EXPECT_EQ(form.geometry(), normal);
  EXPECT_TRUE(shown(form.pctSizer[0]));

  // Going straight from full screen to maximised has to clear FullScreen as well as change the
  // mode.
  form.pctButton_FullScreen_Click();
  form.pctButton_Maximize_Click();
  EXPECT_EQ(Module1::WindowMode, 2);
  EXPECT_FALSE(Module1::FullScreen);
  EXPECT_EQ(form.geometry(), workArea_);

  // Minimised out of full screen, the window returns in mode 0 with its first bounds, not in
  // either of the larger modes.
  form.pctButton_FullScreen_Click();
  form.pctButton_Minimize_Click();
  EXPECT_EQ(Module1::WindowMode, 1);
  EXPECT_FALSE(Module1::FullScreen);
  form.setWindowState(Qt::WindowNoState);
  EXPECT_EQ(Module1::WindowMode, 0);
  EXPECT_EQ(form.geometry(), normal);
}

TEST_F(FrameLayoutTest, SizerDrags) {
  formMain& form = StartNormal({200, 200, 600, 400});
  const QPoint p(400, 300);

  struct Row {
    int piece;
    QRect after;
  };
  // Each row starts from the rectangle the row before left, so their order matters. Piece 0
  // dragged by (10, 10) turns 200, 200, 600, 400 into 210, 210, 590, 390. Piece 16 enlarges the
  // window as 14 does, while 3 and 27 move it.
  const QList<Row> rows = {
      {0, {210, 210, 590, 390}},                              // top-left: left and top follow, right and bottom stay
      {30, {220, 220, 580, 380}},                             // the other part of that corner
      {14, {220, 220, 590, 390}},                             // bottom-right: larger, not moved
      {16, {220, 220, 600, 400}}, {3, {230, 230, 600, 400}},  // move handles keep the size
      {27, {240, 240, 600, 400}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.piece);
    const QString before = QString::fromUtf8(SettingsBytes());
    form.pctSizer_MouseDown(row.piece, p);
    form.pctSizer_MouseMove(row.piece, p + QPoint(4, 4));
    // The result is a change of 10, not 4 + 10 = 14: a move counts from the press point, not from
    // the move before.
    form.pctSizer_MouseMove(row.piece, p + QPoint(10, 10));
    EXPECT_EQ(QString::fromUtf8(SettingsBytes()), before);  // no write during the drag
    EXPECT_TRUE(Module1::Sizing);
    form.pctSizer_MouseUp(row.piece, p + QPoint(10, 10));
    EXPECT_EQ(form.geometry(), row.after);
    EXPECT_EQ(StoredBounds(), row.after);
    EXPECT_EQ(form.WB->width(), row.after.width() + 18);
    EXPECT_EQ(form.pctSizer[19]->x(), row.after.width() - 6);
  }

  // A move without a press changes nothing.
  form.pctSizer_MouseMove(14, p + QPoint(50, 50));
  EXPECT_EQ(form.geometry(), QRect(240, 240, 600, 400));

  // Down to the smallest window; the dragged edge stops, the far one stays.
  Drag(form, 0, p, {p + QPoint(500, 500)});
  // The right edge 240 + 600 = 840 and the bottom 240 + 400 = 640 stay, so the smallest size puts
  // the corner at 840 - 320 = 520 and 640 - 200 = 440.
  EXPECT_EQ(form.geometry(), QRect(520, 440, 320, 200));
  Drag(form, 14, p, {p - QPoint(900, 900)});
  EXPECT_EQ(form.size(), QSize(320, 200));
}

TEST_F(FrameLayoutTest, ALostMouseGrabEndsTheDrag) {
  formMain& form = StartNormal({200, 200, 600, 400});
  QWidget* piece = form.pctSizer[14];
  // A press event sent to the widget, unlike the direct handler calls above, so the route from
  // event to handler is covered too.
  QTest::mousePress(piece, Qt::LeftButton, {}, QPoint(5, 2));
  EXPECT_TRUE(Module1::Sizing);
  // No release follows: losing the grab has to clear Sizing by itself, or the drag would still
  // count as running.
  QEvent lost(QEvent::UngrabMouse);
  QCoreApplication::sendEvent(piece, &lost);
  EXPECT_FALSE(Module1::Sizing);
}

TEST_F(FrameLayoutTest, CaptionStatusShowsTheNewestDataAge) {
  formMain& form = StartNormal();
  const QDateTime none(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
  const QString before = form.lblCaption->text();
  form.LastUpdateTimer_Timer();
  EXPECT_EQ(form.lblCaption->text(), before);

  Module1::TotalDPs = 42;
  Module1::MUCount = 2;
  // The newest time wins: 313 seconds are 5 * 60 + 13, shown as 00:05:13. Units start at index 1,
  // so a count of 2 goes with three entries.
  Module1::LastDataTime = {none, now_.addSecs(-3600), now_.addSecs(-313)};
  form.LastUpdateTimer_Timer();
  // Under one day the day count is left out and its place stays empty, hence the two spaces before
  // the time.
  EXPECT_EQ(form.lblCaption->text(), "Wandorel  00:05:13  42 Data Points");
  EXPECT_EQ(form.windowTitle(), form.lblCaption->text());
  EXPECT_EQ(form.txtCaption->text(), form.lblCaption->text());
  EXPECT_EQ(form.txtCaption->width(), form.lblCaption->width() + 10);

  Module1::LastDataTime = {none, now_.addSecs(-(2 * 86400 + 5 * 3600 + 13 * 60 + 22)), none};
  form.LastUpdateTimer_Timer();
  EXPECT_EQ(form.lblCaption->text(), "Wandorel 2 05:13:22  42 Data Points");
}

}  // namespace

namespace {

// Whether w (or one of its children) is the topmost control at its middle; hidden controls and
// those that let the mouse through never are.
bool OnTop(formMain& form, QWidget* w) {
  // childAt takes form coordinates while geometry() is relative to the parent, so w has to be a
  // direct child of the form.
  QWidget* top = form.childAt(w->geometry().center());
  return top == w || (top && w->isAncestorOf(top));
}

// In the panorama the browser covers the map's overlays but not the window's own controls;
// back on the map, the caption's measuring label stays hidden behind the browser.
TEST_F(FrameLayoutTest, PanoramaLeavesTheWindowsControlsUsableAndNoCaptionBehind) {
  formMain& form = StartNormal();
  // Before show(), isVisible() is false for the controls, and the loops below would check nothing.
  form.show();
  form.lblCaption->setText("Wandorel 00:07:05 2700 Data Points");
  const std::vector<QWidget*> controls = {form.txtCaption, form.Picture1, form.pctMenu, form.DTP[0], form.DTP[1],
                                          form.pctButton_Minimize, form.pctButton_Maximize,
                                          form.pctButton_FullScreen, form.pctButton_Exit, form.pctSizer[3],
                                          form.pctSizer[27], form.findChild<QWidget*>("pctHelp_1"),
                                          form.findChild<QWidget*>("pctHelp_2")};
  // Each round leaves the panorama by a different way, and the second also shows that the stacking
  // survives an earlier trip.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    form.mnuPopupPanorama_Click();  // into the panorama
    ASSERT_EQ(form.lblMenu->text(), "Exit to Map");
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i] && controls[i]->isVisible()) EXPECT_TRUE(OnTop(form, controls[i])) << i;
    EXPECT_TRUE(OnTop(form, form.WB));
    if (round == 0)
      form.pctMenu_Click();  // "Exit to Map"
    else
      form.mnuPopupPanorama_Click();  // the menu item, or the "V" key
    // The button's text and the menu item's tick have to agree, whichever way out was taken.
    ASSERT_EQ(form.lblMenu->text(), "Menu");
    ASSERT_FALSE(Mnu().mnuPopupPanorama.Checked());
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i] && controls[i]->isVisible()) EXPECT_TRUE(OnTop(form, controls[i])) << i;
    EXPECT_FALSE(OnTop(form, form.lblCaption));
    EXPECT_TRUE(OnTop(form, form.WB));
  }
}

}  // namespace
