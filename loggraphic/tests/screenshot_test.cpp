// Starts the real program offscreen on a small data folder and checks the window it renders.
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "disposition_colors.h"
#include "log_grid.h"
#include "log_viewer_fixture.h"
#include "test_wait.h"

using namespace DispositionColors;

class ScreenshotTest : public LogViewerFixture {};

TEST_F(ScreenshotTest, ProgramRendersOneColumnPerUnit) {
  WriteMobileUnits("X0123456789AB car~-00000000BEEF~XAAAAAAAAAAAA~");
  QByteArray full = Map();
  for (int i = 0; i < 3000; ++i) full[i] = 0;
  for (int i = 3000; i < 5000; ++i) full[i] = 1;
  for (int i = 5000; i < 6000; ++i) full[i] = char(254);
  WritePacketMap("0123456789AB", full);
  const QByteArray shortMap(kPacketMapSize - 1, char(0));
  WritePacketMap("00000000BEEF", shortMap);
  const QByteArray registry = ReadFileBytes(dir_.path() + "/wandorel/Registry.txt");

  const QString shot = dir_.path() + "/shot.png";
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("WANDOREL_COMMON_APPDATA", dir_.path());
  env.insert("WANDOREL_SCREENSHOT", shot);
  program.setProcessEnvironment(env);
  // The programs are built beside the test binary when WANDOREL_BIN_DIR does not say otherwise.
  const QString binDir = qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath());
  program.start(binDir + "/wandorel_loggraphic", {});
  ASSERT_TRUE(program.waitForFinished(TestWait::kEventMs)) << program.errorString().toStdString();
  ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

  QImage image(shot);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 300);
  // Menu bar, picture, scroll bar: the picture starts at the first black pixel of the margin.
  int top = 0;
  while (top < image.height() && (image.pixel(1, top) & RGB_MASK) != 0) ++top;
  ASSERT_LT(top, image.height());
  EXPECT_GT(top, 0);  // the menu bar is above it
  EXPECT_GT(image.height(), top + 522);
  auto dash = [&](int unit, int packetNo) {
    const QPoint origin = LogGrid::DashOrigin(unit, packetNo);
    return image.pixel(origin.x() + 1, top + origin.y());
  };

  EXPECT_EQ(dash(1, 0), kFullPass0);
  EXPECT_EQ(dash(1, 2999), kFullPass0);
  EXPECT_EQ(dash(1, 3000), kFullPass1);
  EXPECT_EQ(dash(1, 5000), kPartial);
  EXPECT_EQ(dash(1, 16383), kUnset);
  EXPECT_EQ(image.pixel(5, top + 5), kBackground);  // between two dashes
  EXPECT_EQ(dash(2, 0), kUnset);                    // map of the wrong length
  EXPECT_EQ(dash(3, 0), kUnset);                    // no map

  EXPECT_EQ(ReadFileBytes(PacketMapPath(DataPath(), "00000000BEEF")), shortMap);
  EXPECT_FALSE(QFileInfo::exists(PacketMapPath(DataPath(), "AAAAAAAAAAAA")));
  EXPECT_EQ(ReadFileBytes(dir_.path() + "/wandorel/Registry.txt"), registry);
}
