#include "form1.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "disposition_colors.h"
#include "form_info.h"
#include "log_viewer_fixture.h"
#include "pic_widget.h"
#include "screen_fit.h"

using namespace DispositionColors;

class Form1Test : public LogViewerFixture {
 protected:
  void SetUp() override {
    LogViewerFixture::SetUp();
    WriteMobileUnits("X00000000000A~-00000000000B~");
    WritePacketMap("00000000000A", Map({{0, 0}, {1, 254}}));
  }

  static void MoveMouse(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
  }

  static QRgb PicPixel(const Form1& form, int x, int y) { return form.Pic()->grab().toImage().pixel(x, y); }
};

TEST_F(Form1Test, LoadSizesTheWindowToTheColumnsAndDrawsThem) {
  Form1 form;
  form.Form_Load();
  EXPECT_EQ(form.windowTitle(), "Wandorel Log Viewer");
  EXPECT_EQ(form.Pic()->geometry(), QRect(0, 0, 200, 522));
  EXPECT_EQ(form.centralWidget()->width(), 200);
  EXPECT_EQ(form.HS()->geometry().top(), 522);
  EXPECT_EQ(form.HS()->width(), 200);
  EXPECT_EQ(form.centralWidget()->height(), 522 + form.HS()->height());
  EXPECT_FALSE(form.Info()->isVisible());  // nothing shows before the first pointer move

  EXPECT_EQ(PicPixel(form, 3, 5), kFullPass0);
  EXPECT_EQ(PicPixel(form, 4, 6), kPartial);
  EXPECT_EQ(PicPixel(form, 5, 5), kBackground);
  EXPECT_EQ(PicPixel(form, 103, 5), kUnset);  // unit 2 has no packet map
  EXPECT_EQ(PicPixel(form, 199, 521), kBackground);
}

// Thirteen columns are 1300 pixels, wider than the screen: the window opens on the screen, as
// wide as it is, and its scroll bar reaches the last column.
TEST_F(Form1Test, WindowWiderThanTheScreenOpensOnItAndScrolls) {
  KeepWindowsOnScreen();  // as the program does
  QString units;
  for (int k = 1; k <= 13; ++k) units += QStringLiteral("X%1~").arg(k, 12, 16, QLatin1Char('0')).toUpper();
  WriteMobileUnits(units);
  Library::InitSettings(SettingsStore::Variant::Display);
  Form1 form;
  form.move(2, 0);
  form.Form_Load();
  QApplication::processEvents();
  const QRect screen = form.screen()->availableGeometry();
  ASSERT_LT(screen.width(), 1300);
  EXPECT_EQ(form.Pic()->width(), 1300);
  EXPECT_TRUE(screen.contains(form.frameGeometry())) << form.frameGeometry().width() << " on " << screen.width();
  EXPECT_EQ(form.HS()->width(), form.centralWidget()->width());
  form.HS()->setValue(form.HS()->maximum());
  EXPECT_EQ(form.Pic()->geometry().right(), form.centralWidget()->width() - 1);

  // A window moved off the screen comes back when it shows again.
  form.hide();
  form.move(screen.right() - 50, screen.bottom() - 50);
  form.show();
  EXPECT_TRUE(screen.contains(form.frameGeometry()));
}

TEST_F(Form1Test, PointerMoveNamesThePacketInCaptionAndHoverWindow) {
  Form1 form;
  form.Form_Load();
  MoveMouse(form.Pic(), QPoint(3, 6));
  EXPECT_EQ(form.windowTitle(), "Unit = 1, PacketNo = 1: Disposition = Partial");
  EXPECT_EQ(form.Info()->Label_Info()->text(), " 1 - 1: Disposition = Partial ");
  EXPECT_TRUE(form.Info()->isVisible());
  EXPECT_EQ(form.Info()->size(), form.Info()->Label_Info()->size());
  EXPECT_EQ(form.Info()->pos(), form.Pic()->mapToGlobal(QPoint(3, 6)) + QPoint(4, 4));

  // Over the hover window the label's own place is taken as a place of the picture.
  MoveMouse(form.Info()->Label_Info(), QPoint(3, 5));
  EXPECT_EQ(form.windowTitle(), "Unit = 1, PacketNo = 0: Disposition = Full, Pass 0");
  EXPECT_EQ(form.Info()->pos(), form.Pic()->mapToGlobal(QPoint(3, 5)) + QPoint(4, 4));
}

TEST_F(Form1Test, RedrawReadsThePacketMapsAgain) {
  Form1 form;
  form.Form_Load();
  WritePacketMap("00000000000B", Map({{0, 1}}));
  form.mnuRedraw()->trigger();
  EXPECT_EQ(PicPixel(form, 103, 5), kFullPass1);
  EXPECT_EQ(PicPixel(form, 103, 6), kUnset);
}

TEST_F(Form1Test, RedrawChosenDuringTheDrawingDoesNotNest) {
  WriteMobileUnits("X00000000000A~X00000000000B~X00000000000C~");
  Form1 form;
  int redraws = 0;
  // Runs inside the first drawing's event pause, after unit 1.
  QTimer::singleShot(0, &form, [&] {
    ++redraws;
    EXPECT_TRUE(form.Drawing()->Drawing());
    WritePacketMap("00000000000A", Map({{0, 1}}));
    form.mnuRedraw()->trigger();
    EXPECT_TRUE(form.Drawing()->Drawing());  // returned at once: nothing drawn inside
  });
  form.Form_Load();
  EXPECT_EQ(redraws, 1);
  EXPECT_FALSE(form.Drawing()->Drawing());
  EXPECT_EQ(PicPixel(form, 3, 5), kFullPass1);  // unit 1 drawn again after the request
  EXPECT_EQ(PicPixel(form, 203, 5), kUnset);
}

TEST_F(Form1Test, EmptyUnitListGivesNoColumns) {
  WriteMobileUnits("");
  Form1 form;
  form.Form_Load();
  EXPECT_EQ(form.Pic()->width(), 0);
  MoveMouse(form.centralWidget(), QPoint(3, 5));
  form.Pic_MouseMove(Qt::NoButton, Qt::NoModifier, 45, 75);
  EXPECT_EQ(form.windowTitle(), "Unit = 1, PacketNo = 0ERROR!");
}
