#include "log_drawing.h"

#include "disposition_colors.h"
#include "log_grid.h"
#include "log_viewer_fixture.h"
#include "log_viewer_start.h"

namespace {

using namespace DispositionColors;

// Both pixels of a packet's dash, and the black pixel right of it.
struct DashPixels {
  QRgb left, right, after;
};

DashPixels DashAt(const LogPicture& picture, int unit, int packetNo) {
  const QPoint origin = LogGrid::DashOrigin(unit, packetNo);
  return {picture.ColorAt(origin.x(), origin.y()).value_or(0x1),
          picture.ColorAt(origin.x() + 1, origin.y()).value_or(0x1),
          picture.ColorAt(origin.x() + 2, origin.y()).value_or(0x1)};
}

}  // namespace

class LogDrawingTest : public LogViewerFixture {};

TEST_F(LogDrawingTest, DashPlacesFollowTheGrid) {
  EXPECT_EQ(LogGrid::DashOrigin(1, 0), QPoint(3, 5));
  EXPECT_EQ(LogGrid::DashOrigin(1, 511), QPoint(3, 516));
  EXPECT_EQ(LogGrid::DashOrigin(2, 512), QPoint(106, 5));  // x 1590 to 1620 twips, y 75
  EXPECT_EQ(LogGrid::DashOrigin(3, 16383), QPoint(296, 516));
}

TEST_F(LogDrawingTest, EachDispositionHasItsColour) {
  WritePacketMap("0123456789AB", Map({{0, 0}, {1, 1}, {512, 254}, {16383, 0}, {700, 2}, {701, 253}}));
  LogDrawing drawing(DataPath(), {"0123456789AB"});
  drawing.DrawUnitLog(1);
  const LogPicture& picture = drawing.Picture();
  EXPECT_EQ(picture.Width(), 100);
  EXPECT_EQ(picture.Height(), 522);

  struct Case {
    int packetNo;
    QRgb color;
  };
  for (const Case& c : {Case{0, kFullPass0}, Case{1, kFullPass1}, Case{512, kPartial}, Case{16383, kFullPass0},
                        Case{2, kUnset}, Case{8000, kUnset}, Case{700, kBackground}, Case{701, kBackground}}) {
    SCOPED_TRACE(c.packetNo);
    const DashPixels dash = DashAt(picture, 1, c.packetNo);
    EXPECT_EQ(dash.left, c.color);
    EXPECT_EQ(dash.right, c.color);
    EXPECT_EQ(dash.after, kBackground);
  }
  // Margins above the first row, left of the first sub-column and below the last row stay black.
  for (QPoint p : {QPoint(3, 4), QPoint(2, 5), QPoint(3, 517), QPoint(99, 300)})
    EXPECT_EQ(picture.ColorAt(p.x(), p.y()).value(), kBackground) << p.x() << "," << p.y();
}

// A missing map and one of the wrong length draw a red column; neither file is made or changed.
TEST_F(LogDrawingTest, MissingAndShortMapsDrawAllUnset) {
  WritePacketMap("00000000BEEF", QByteArray(kPacketMapSize - 1, char(0)));
  LogDrawing drawing(DataPath(), {"0123456789AB", "00000000BEEF"});
  drawing.DrawAll({});

  for (int unit : {1, 2})
    for (int packetNo : {0, 511, 512, 9000, 16383}) {
      const DashPixels dash = DashAt(drawing.Picture(), unit, packetNo);
      EXPECT_EQ(dash.left, kUnset) << unit << "/" << packetNo;
      EXPECT_EQ(dash.right, kUnset) << unit << "/" << packetNo;
    }
  EXPECT_TRUE(QFileInfo(PacketMapFolder(DataPath(), "0123456789AB")).isDir());
  EXPECT_FALSE(QFileInfo::exists(PacketMapPath(DataPath(), "0123456789AB")));
  EXPECT_EQ(ReadFileBytes(PacketMapPath(DataPath(), "00000000BEEF")), QByteArray(kPacketMapSize - 1, char(0)));
  EXPECT_TRUE(fatalExits_.empty());
}

TEST_F(LogDrawingTest, ColumnsFollowTheUnitList) {
  WriteMobileUnits("X00000000000A first~-00000000000B~X00000000000C third~");
  WritePacketMap("00000000000A", Map({{0, 0}}));
  WritePacketMap("00000000000B", Map({{0, 1}}));
  WritePacketMap("00000000000C", Map({{0, 254}}));
  LogDrawing drawing(DataPath(), Module::LoadUnitIDs());
  ASSERT_EQ(drawing.UnitIDs(), QStringList({"00000000000A", "00000000000B", "00000000000C"}));
  drawing.DrawAll({});
  EXPECT_EQ(drawing.Picture().Width(), 300);
  EXPECT_EQ(DashAt(drawing.Picture(), 1, 0).left, kFullPass0);
  EXPECT_EQ(DashAt(drawing.Picture(), 2, 0).left, kFullPass1);
  EXPECT_EQ(DashAt(drawing.Picture(), 3, 0).left, kPartial);
}

// "Redraw" chosen while a drawing runs (events run between units) must not draw inside it: the
// running drawing starts over, so every column is read again after the request.
TEST_F(LogDrawingTest, RedrawDuringDrawingRestartsInsteadOfNesting) {
  WritePacketMap("00000000000A", Map({{0, 0}}));
  WritePacketMap("00000000000B", Map({{0, 0}}));
  LogDrawing drawing(DataPath(), {"00000000000A", "00000000000B"});

  int depth = 0, maxDepth = 0, pauses = 0;
  std::function<void()> letEventsRun = [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    ++pauses;
    if (pauses == 1) {
      // After unit 1 is drawn: its map changes, then the user asks for a redraw.
      WritePacketMap("00000000000A", Map({{0, 254}}));
      EXPECT_TRUE(drawing.Drawing());
      drawing.DrawAll(letEventsRun);
    }
    --depth;
  };
  drawing.DrawAll(letEventsRun);

  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(pauses, 3);  // unit 1, then units 1 and 2 again
  EXPECT_FALSE(drawing.Drawing());
  EXPECT_EQ(DashAt(drawing.Picture(), 1, 0).left, kPartial);
  EXPECT_EQ(DashAt(drawing.Picture(), 2, 0).left, kFullPass0);
}

TEST_F(LogDrawingTest, StopEndsARunningDrawing) {
  LogDrawing drawing(DataPath(), {"00000000000A", "00000000000B", "00000000000C"});
  int pauses = 0;
  drawing.DrawAll([&] {
    if (++pauses == 1) drawing.Stop();
  });
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(DashAt(drawing.Picture(), 2, 0).left, kBackground);
}
