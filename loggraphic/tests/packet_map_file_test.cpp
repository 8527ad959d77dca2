/*
 * Checks that reading a packet map yields a full-length array of dispositions whatever is on disk,
 * and that reading leaves the disk unchanged. The fixture writes the map, ReadPacketMap reads it
 * back, and the status tells a good map from a missing or wrong-sized one.
 */
#include "packet_map_file.h"

#include <QFileInfo>

#include "log_viewer_fixture.h"

using Status = PacketMapRead::Status;

class PacketMapFileTest : public LogViewerFixture {};

TEST_F(PacketMapFileTest, FullLengthMapIsReadAsIs) {
  // The marks include the first index and 16383, so a shift or a lost end byte would show.
  const QByteArray bytes = Map({{0, 0}, {1, 1}, {2, 254}, {16383, 7}});
  WritePacketMap("0123456789AB", bytes);
  const PacketMapRead read = ReadPacketMap(PacketMapPath(DataPath(), "0123456789AB"));
  EXPECT_EQ(read.status, Status::Read);
  EXPECT_EQ(read.dispositions, bytes);
}

// Any other length reads as all "Unset" and the file is left exactly as it was.
TEST_F(PacketMapFileTest, WrongLengthReadsAsUnsetAndFileIsKept) {
  for (int length : {0, 1, kPacketMapSize - 1, kPacketMapSize + 1, 3 * kPacketMapSize}) {
    SCOPED_TRACE(length);
    // Zero bytes differ from the unset value, so contents let through from a wrong-sized file
    // would fail the comparison below.
    const QByteArray bytes(length, char(0));
    WritePacketMap("0123456789AB", bytes);
    const QString path = PacketMapPath(DataPath(), "0123456789AB");
    const QDateTime modified = QFileInfo(path).lastModified();

    const PacketMapRead read = ReadPacketMap(path);
    EXPECT_EQ(read.status, Status::WrongLength);
    EXPECT_EQ(read.fileLength, length);
    EXPECT_EQ(read.dispositions, QByteArray(kPacketMapSize, kDispositionUnset));
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
  }
}

TEST_F(PacketMapFileTest, MissingMapReadsAsUnsetAndIsNotCreated) {
  const QString path = PacketMapPath(DataPath(), "0123456789AB");
  const PacketMapRead read = ReadPacketMap(path);
  EXPECT_EQ(read.status, Status::Missing);
  EXPECT_EQ(read.dispositions, QByteArray(kPacketMapSize, kDispositionUnset));
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PacketMapFileTest, FolderInPlaceOfFileReadsAsUnset) {
  ASSERT_TRUE(QDir().mkpath(PacketMapPath(DataPath(), "0123456789AB")));
  const PacketMapRead read = ReadPacketMap(PacketMapPath(DataPath(), "0123456789AB"));
  // Which failure status a folder gives is left open; it just must not count as a read map.
  EXPECT_NE(read.status, Status::Read);
  EXPECT_EQ(read.dispositions, QByteArray(kPacketMapSize, kDispositionUnset));
}
