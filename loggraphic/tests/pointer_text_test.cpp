#include "pointer_text.h"

#include "log_drawing.h"
#include "log_viewer_fixture.h"

class PointerTextTest : public LogViewerFixture {};

TEST_F(PointerTextTest, TextsNameUnitPacketAndDisposition) {
  WritePacketMap("00000000000A", Map({{0, 0}, {1, 1}, {512, 254}}));
  WritePacketMap("00000000000B", Map({{512, 1}, {513, 42}}));
  LogDrawing drawing(DataPath(), {"00000000000A", "00000000000B"});
  drawing.DrawAll({});

  struct Case {
    double x, y;  // twips
    const char* caption;
  };
  const Case cases[] = {
      {45, 75, "Unit = 1, PacketNo = 0: Disposition = Full, Pass 0"},  // the first dash, X 45 to 74, Y 75 to 89
      {74, 89, "Unit = 1, PacketNo = 0: Disposition = Full, Pass 0"},
      {74.4, 89.4, "Unit = 1, PacketNo = 0: Disposition = Full, Pass 0"},  // taken to the nearest whole twip
      {45, 90, "Unit = 1, PacketNo = 1: Disposition = Full, Pass 1"},
      {60, 7740, "Unit = 1, PacketNo = 511: Disposition = Unset"},
      {90, 75, "Unit = 1, PacketNo = 512: Disposition = Partial"},
      {75, 75, "Unit = 1, PacketNo = 0"},  // the black pixel right of a dash names that dash
      {1590, 75, "Unit = 2, PacketNo = 512: Disposition = Full, Pass 1"},
      {1590, 90, "Unit = 2, PacketNo = 513"},          // byte 42 is drawn black
      {45, 30, "Unit = 1, PacketNo = -3"},             // above the first row
      {0, 75, "Unit = 1, PacketNo = -512"},            // left of the first sub-column
      {3000, 75, "Unit = 2, PacketNo = 16384ERROR!"},  // right of the picture
      {45, 7830, "Unit = 1, PacketNo = 517ERROR!"},    // below the picture
      {-15, 75, "Unit = 1, PacketNo = -512ERROR!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(DescribePointer(drawing.Picture(), c.x, c.y).caption.toStdString(), c.caption);
  }
  EXPECT_EQ(DescribePointer(drawing.Picture(), 45, 75).info, " 1 - 0: Disposition = Full, Pass 0 ");
  EXPECT_EQ(DescribePointer(drawing.Picture(), 75, 75).info, " 1 - 0 ");
}
