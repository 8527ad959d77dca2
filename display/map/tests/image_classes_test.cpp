/*
 * Checks the image wrappers with real files and byte arrays: pixels survive a PNG save and load,
 * failures come back as status numbers, and encoder lookups and status texts stay fixed. A save
 * needs its calls in order: ExtensionExists gives an encoder index, EncoderClsid turns it into an
 * identifier, and the save takes that identifier. The fixture makes sure a GUI application exists
 * before a test body creates images or fonts.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "map/image/bitmap.h"
#include "map/image/font.h"
#include "map/image/gdip.h"
#include "test_gui_app.h"

namespace {

class ImageClassesTest : public ::testing::Test {
 protected:
  void SetUp() override { TestWait::EnsureGuiApp(); }
  QTemporaryDir dir_;
};

class PngRoundTripTest : public ImageClassesTest, public ::testing::WithParamInterface<int> {};

// Few colours go out as a palette, many as full pixels; both come back exactly.
TEST_P(PngRoundTripTest, KeepsEveryPixelExactly) {
  cBitmap bitmap;
  ASSERT_EQ(bitmap.CreateFromScan0(256, 256, 1024, cBitmap::kPixelFormat32bppARGB), 0);
  EXPECT_EQ(bitmap.GetPixelLong(17, 200), 0u);  // created transparent
  const int colours = GetParam();
  // Each column gets one pixel, spread over the rows by the factor 7: column 40 lands on row 280 -
  // 256 = 24. The rest stays transparent, so alpha 0 is tested as well.
  for (int i = 0; i < 256; ++i) bitmap.SetPixelLong(i, (i * 7) % 256, 0xFF000000u | uint32_t((i % colours) * 0x010203));
  bitmap.SetPixelLong(3, 4, 0x80FF00FFu);  // half transparent survives unpremultiplied
  const int png = bitmap.ExtensionExists("*.png");
  ASSERT_GE(png, 0);
  const QString path = dir_.filePath("t.png");
  ASSERT_EQ(bitmap.SaveToFile(path, bitmap.EncoderClsid(png), 1), 0);
  QByteArray bytes;
  EXPECT_GT(bitmap.SaveToStream(bytes, bitmap.EncoderClsid(png)), 8);

  for (const bool fromFile : {true, false}) {
    cBitmap loaded;
    ASSERT_EQ(fromFile ? loaded.LoadFromFile(path) : loaded.CreateFromStream(bytes), 0);
    EXPECT_EQ(loaded.Width(), 256);
    // The small colour count must load as 32-bit ARGB too, although its file holds a palette.
    EXPECT_EQ(loaded.PixelFormat(), cBitmap::kPixelFormat32bppARGB);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) ASSERT_EQ(loaded.GetPixelLong(x, y), bitmap.GetPixelLong(x, y)) << x << "," << y;
  }
}
// The parameter counts the opaque colours. With the transparent background and the
// half-transparent pixel, 5 makes 7 colours, which fit a palette, and 256 makes 258, more than the
// 256 entries a PNG palette can hold.
INSTANTIATE_TEST_SUITE_P(Colours, PngRoundTripTest, ::testing::Values(5, 256));

TEST_F(ImageClassesTest, EncoderPatternsIgnoreCaseAndIdentifiersAreStable) {
  cBitmap a, b;
  EXPECT_EQ(a.ExtensionExists("*.png"), a.ExtensionExists("*.PNG"));
  EXPECT_EQ(a.ExtensionExists("*.nothing"), -1);
  const int png = a.ExtensionExists("*.Png");
  EXPECT_EQ(a.EncoderClsid(png).size(), 16);
  // Two separate bitmaps must agree, so an identifier taken from one can be used to save another.
  EXPECT_EQ(a.EncoderClsid(png), b.EncoderClsid(b.ExtensionExists("*.png")));
  EXPECT_NE(a.EncoderClsid(png), a.EncoderClsid(a.ExtensionExists("*.bmp")));
  // A failed lookup returns -1, and passing that on gives an empty identifier instead of reading
  // outside the encoder list.
  EXPECT_TRUE(a.EncoderClsid(-1).isEmpty());
}

TEST_F(ImageClassesTest, FailuresAreStatusesReportedToTheSession) {
  auto gdip = std::make_shared<cGDIP>();
  std::vector<std::tuple<int, QString, QString>> errors;
  QObject::connect(gdip.get(), &cGDIP::ErrorRaised,
                   [&errors](int s, const QString& t, const QString& src) { errors.emplace_back(s, t, src); });
  cBitmap bitmap;
  // Errors reach the listener through this shared session object. The successful creation below
  // must raise nothing, since exactly one error is expected after the failed save.
  bitmap.Gdip = gdip;
  ASSERT_EQ(bitmap.CreateFromScan0(4, 4, 16, cBitmap::kPixelFormat32bppARGB), 0);
  const QByteArray png = bitmap.EncoderClsid(bitmap.ExtensionExists("*.png"));
  // The folder "missing" is never created, so the write fails in the file system and not in the
  // encoder.
  EXPECT_EQ(bitmap.SaveToFile(dir_.filePath("missing/t.png"), png), GdipStatus::Win32Error);
  EXPECT_EQ(bitmap.CurErr(), GdipStatus::Win32Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(std::get<1>(errors[0]), "Win32 Error");
  EXPECT_EQ(std::get<2>(errors[0]), "cBitmap");
  EXPECT_EQ(bitmap.LoadFromFile(dir_.filePath("none.png")), GdipStatus::FileNotFound);
  EXPECT_EQ(bitmap.CreateFromScan0(4, 4, 16, 0x22009), GdipStatus::InvalidParameter);

  bitmap.Dispose();
  bitmap.Dispose();  // a second release does nothing
  EXPECT_FALSE(bitmap.HasImage());
  // The returned pixel value carries no status, so the failure on a released image has to be read
  // from CurErr.
  bitmap.GetPixelLong(0, 0);
  EXPECT_EQ(bitmap.CurErr(), GdipStatus::InvalidParameter);
  EXPECT_EQ(bitmap.SaveToFile(dir_.filePath("t.png"), png), GdipStatus::InvalidParameter);
  EXPECT_EQ(bitmap.GetLoopCount(), 0);
}

TEST_F(ImageClassesTest, StatusTextsAreTheTwentyRowsInOrder) {
  // Samples both ends of the table: 1 and 20 have their own texts, while 0, 21 and -1 lie outside
  // it and share the fallback.
  const std::pair<int, const char*> cases[] = {{0, "Unknown GDI+ Error"},      {1, "Generic Error"},
                                               {2, "Invalid Parameter"},       {13, "Unknown Image Format"},
                                               {20, "Property Not Supported"}, {21, "Unknown GDI+ Error"},
                                               {-1, "Unknown GDI+ Error"}};
  for (const auto& [status, text] : cases) EXPECT_EQ(cGDIP::StatusText(status), text) << status;
  cFont font;
  font.CreateFont(QFont("Sans", 12, QFont::Bold), 1, 3);
  EXPECT_EQ(font.Height(), 0);
  EXPECT_TRUE(font.Bold());
  EXPECT_EQ(font.Unit(), 3);
}

}  // namespace
