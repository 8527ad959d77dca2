/*
 * Checks number formatting, overflow-checked addition, minimum and maximum, byte-to-integer
 * conversion, array block copies and folder operations. The pure helpers report failure as a
 * numbered run error, which ErrorOf turns into a plain number, 0 when nothing was raised. The
 * folder tests run on a temporary folder instead, where failures of the folder calls are recorded
 * as messages and exit codes, so a test can go on after one and count them.
 */
#include "library.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "run_error.h"
#include "run_error_of.h"
#include "temp_app_data.h"

namespace {

TEST(Library, HexPadBothForms) {
  EXPECT_EQ(Library::HexPad(0x12345, 4), "2345");
  EXPECT_EQ(Library::HexPad(255, 4), "00FF");
  EXPECT_EQ(Library::HexPad(-1, 4), "FFFF");
  // A negative value is formatted as its 32-bit pattern: -2 is FFFFFFFE, and width 10 puts two
  // zeros in front instead of extending the sign.
  EXPECT_EQ(Library::HexPad(-2, 10), "00FFFFFFFE");
  EXPECT_EQ(Library::HexPad(8200, 4), "2008");
  EXPECT_EQ(Library::HexPadServer(255, 4), "00FF");
  EXPECT_EQ(Library::HexPadServer(-1, 8), "FFFFFFFF");
  // Where HexPad drops the leading digits of a value that is too wide, the server form refuses it
  // with error 5.
  EXPECT_EQ(ErrorOf([] { Library::HexPadServer(0x12345, 4); }), 5);
}

TEST(Library, PadNumber) {
  EXPECT_EQ(Library::PadNumber(7, 3, false), "007");
  EXPECT_EQ(Library::PadNumber(7, 3, true), "  7");
  // The flag pads with spaces instead of zeros. A number longer than the width loses its leading
  // digits, so 12345 becomes 345.
  EXPECT_EQ(Library::PadNumber(12345, 3, false), "345");
  EXPECT_EQ(Library::PadNumber(7, 2, false), "07");
}

TEST(Library, AddToOverflowLeavesTarget) {
  int32_t v = 2147483600;
  // 2147483600 + 47 is exactly the int32 maximum, so the sum still fits and the next addition of 1
  // must raise error 6 without touching v.
  Library::AddTo(v, 47);
  EXPECT_EQ(v, 2147483647);
  EXPECT_EQ(ErrorOf([&] { Library::AddTo(v, 1); }), 6);
  EXPECT_EQ(v, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
  // spelled as one negated int literal.
  int32_t low = -2147483647 - 1;
  EXPECT_EQ(ErrorOf([&] { Library::AddTo(low, -1); }), 6);
}

TEST(Library, MinOfMaxOfKeepTheEarlierOnTies) {
  EXPECT_EQ(Library::MinOf(10, {3, 7, 3}), 3);
  EXPECT_EQ(Library::MaxOf(-5, {0}), 0);
  // The first argument is a candidate too, which gives an empty list a defined result.
  EXPECT_EQ(Library::MinOf(4, std::vector<int>{}), 4);
  // Of equal values the earliest stays: compare by first member only.
  struct P {
    int v, tag;
    bool operator<(const P& o) const { return v < o.v; }
  };
  EXPECT_EQ(Library::MinOf(P{5, 0}, std::vector<P>{{1, 1}, {1, 2}}).tag, 1);
  EXPECT_EQ(Library::MaxOf(P{5, 0}, std::vector<P>{{5, 1}, {9, 2}, {9, 3}}).tag, 2);
  // Numbers compare numerically: a whole first value does not cut the fractions of the others.
  EXPECT_EQ(Library::MaxOf(0, std::vector<double>{0.5, 0.25}), 0.5);
  // Nested this way the two calls clamp to 0 through 640: 12.75 passes unchanged and -3.5 becomes
  // 0.
  EXPECT_EQ(Library::MinOf(Library::MaxOf(0, {12.75}), {640}), 12.75);
  EXPECT_EQ(Library::MinOf(Library::MaxOf(0, {-3.5}), {640}), 0);
}

TEST(Library, Str2Long) {
  // Positions count from 1 and bytes are big-endian, so bytes 3 and 4 of the third case give 1 *
  // 256 + 2 = 258. A count of 0 gives 0, and reading past the end raises error 5. Five bytes are
  // accepted while the first is 0 or 1, with 01 00 00 00 00 giving 0, but a first byte of 2 raises
  // the overflow error 6.
  struct Case {
    QByteArray text;
    int pos, count;
    int32_t value;
    int error;
  } cases[] = {
      {QByteArray("\xFF\xFF\xFF\xFE", 4), 1, 4, -2, 0},
      {QByteArray("\x7F\xFF\xFF\xFF", 4), 1, 4, 2147483647, 0},
      {QByteArray("ab\x01\x02", 4), 3, 2, 258, 0},
      {QByteArray("ab", 2), 1, 0, 0, 0},
      {QByteArray("abc", 3), 2, 3, 0, 5},
      {QByteArray("\x00\x00\x00\x00\x01", 5), 1, 5, 1, 0},
      {QByteArray("\x01\x00\x00\x00\x00", 5), 1, 5, 0, 0},
      {QByteArray("\x02\x00\x00\x00\x00", 5), 1, 5, 0, 6},
  };
  for (const Case& c : cases) {
    int32_t got = 0;
    EXPECT_EQ(ErrorOf([&] { got = Library::Str2Long(c.text, c.pos, c.count); }), c.error) << c.text.toHex().data();
    if (c.error == 0) {
      EXPECT_EQ(got, c.value) << c.text.toHex().data();
    }
  }
}

TEST(Library, CopyArrayBlockGrowsDstAndKeepsItsColumns) {
  LongArray2D src(1, 4, 0, 5);
  // Each cell encodes its own row and column, so a copied value tells where it came from: 404 is
  // row 4, column 4.
  for (int r = 1; r <= 4; ++r)
    for (int c = 0; c <= 5; ++c) src.At(r, c) = r * 100 + c;
  LongArray2D dst(1, 4, 0, 2);
  dst.At(2, 1) = 77;
  // Copies rows 1 to 4, taking source columns 2 to 4 into target columns 3 to 5. The target ends
  // at column 2, so it has to widen without losing the 77 already stored.
  Library::CopyArrayBlock(src, dst, 1, 1, 4, 2, 3, 3);
  EXPECT_EQ(dst.ColHigh(), 5);
  EXPECT_EQ(dst.At(2, 1), 77);
  EXPECT_EQ(dst.At(1, 3), 102);
  EXPECT_EQ(dst.At(4, 5), 404);

  LongArray2D empty;
  Library::CopyArrayBlock(src, empty, 1, 1, 0, 0, 0, 10);  // grows even when no row is copied
  EXPECT_EQ(empty.RowLow(), 1);
  EXPECT_EQ(empty.ColHigh(), 9);

  // Three rows starting at row 3 would reach row 5, past the last row 4, hence error 9. In the
  // next call the end column, 2147483647 + 2 - 1, no longer fits an int32, hence error 6.
  EXPECT_EQ(ErrorOf([&] { Library::CopyArrayBlock(src, dst, 3, 1, 3, 0, 0, 1); }), 9);
  EXPECT_EQ(ErrorOf([&] { Library::CopyArrayBlock(src, dst, 1, 1, 1, 0, 2147483647, 2); }), 6);
}

// The empty subclass gives these tests their own suite name while inheriting the temporary folder,
// message list and exit codes.
class LibraryFolders : public TempAppData {};

TEST_F(LibraryFolders, GetSpecialFolderIsTheCommonFolder) {
  EXPECT_EQ(Library::GetSpecialFolder(Library::kCommonAppData), QDir::cleanPath(dir_.path()));
}

TEST_F(LibraryFolders, MakeDirPolicies) {
  Library::MakeDir(Path("a"));
  Library::MakeDir(Path("a"));  // already there
  Library::MakeDirServer(Path("a"));
  Library::MakeDirServer(Path("missing/b"));  // the server ignores a missing parent
  EXPECT_TRUE(messages_->shown.isEmpty());
  EXPECT_TRUE(exitCodes_.empty());
  EXPECT_TRUE(QFileInfo(Path("a")).isDir());

  Library::MakeDir(Path("missing/b"));
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_EQ(messages_->shown[0].text, "Error 76:\r\nPath not found");
  EXPECT_EQ(exitCodes_.size(), 1u);

  // A file in the folder's place is not "already there".
  WriteBytes("file", "x");
  Library::MakeDir(Path("file"));
  Library::MakeDirServer(Path("file"));
  // The count includes the missing-parent message from above, so the two new ones sit at indexes 1
  // and 2.
  ASSERT_EQ(messages_->shown.size(), 3);
  EXPECT_EQ(messages_->shown[1].text, "Error 75:\r\nPath/File access error");
  EXPECT_EQ(messages_->shown[2].text, "MakeDir Error 75:\r\nPath/File access error");
  EXPECT_EQ(messages_->shown[2].title, "wandorel_server");
  EXPECT_EQ(messages_->shown[2].icon, MsgIcon::Critical);
  EXPECT_EQ(exitCodes_.size(), 3u);
}

TEST_F(LibraryFolders, DeleteFilesMatchesTheLastPart) {
  for (const char* name : {"t1.png", "t22.png", "keep.txt", "t3.png.bak"}) WriteBytes(QString("tiles/") + name, "x");
  // A folder whose name also matches the later "*" pattern shows that only files are deleted.
  QDir().mkpath(Path("tiles/sub.png"));
  // "?" stands for exactly one character, which spares t22.png, and the pattern must match the
  // whole name, which spares t3.png.bak.
  Library::DeleteFiles(Path("tiles/t?.png"));
  EXPECT_EQ(QDir(Path("tiles")).entryList(QDir::Files), (QStringList{"keep.txt", "t22.png", "t3.png.bak"}));
  Library::DeleteFiles(Path("tiles/*"));
  EXPECT_TRUE(QDir(Path("tiles")).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QFileInfo(Path("tiles/sub.png")).isDir());
  Library::DeleteFiles(Path("tiles/*"));  // nothing to delete
  Library::DeleteFiles(Path("nowhere/*"));
  EXPECT_TRUE(messages_->shown.isEmpty());
  EXPECT_TRUE(exitCodes_.empty());
}

}  // namespace
