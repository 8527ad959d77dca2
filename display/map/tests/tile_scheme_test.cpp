/*
 * Fills a temporary directory with empty files and asks TileScheme::AllowedFile about paths in and
 * around it; a non-empty answer counts as allowed, an empty one as refused.
 */
#include "map/scheme/tile_scheme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(TileSchemeTest, OnlyRegularPngFilesInsideTheFoldersOrTheNamedImages) {
  QTemporaryDir dir;
  // Creates Tiles along with sub; opening a file for writing below would fail if its folder were
  // missing.
  QDir(dir.path()).mkpath("Tiles/sub");
  QDir(dir.path()).mkpath("program");
  for (const char* name : {"Tiles/a.png", "Tiles/a.txt", "Tiles/sub/b.png", "outside.png", "program/Red.png",
                           "program/other.png", "Tiles/A.PNG"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The link's own path lies in Tiles and ends in .png, so only its target gives a reason to
  // refuse it.
  QFile::link(dir.filePath("outside.png"), dir.filePath("Tiles/link.png"));
  const QStringList folders{dir.filePath("Tiles") + "/", QString()};
  // Listed by itself, not through its folder: Red.png passes while other.png beside it does not.
  const QStringList files{dir.filePath("program/Red.png")};
  const std::pair<QString, bool> cases[] = {
      {dir.filePath("Tiles/a.png"), true},
      {dir.filePath("Tiles/sub/b.png"), true},
      {dir.filePath("program/Red.png"), true},
      {dir.filePath("Tiles/a.txt"), false},
      {dir.filePath("Tiles/A.PNG"), false},
      {dir.filePath("Tiles/../outside.png"), false},
      {dir.filePath("Tiles/sub/../a.png"), false},  // any ".." part is refused
      {dir.filePath("Tiles/link.png"), false},      // resolves outside
      {dir.filePath("outside.png"), false},
      {dir.filePath("program/other.png"), false},
      {dir.filePath("Tiles"), false},
      {"Tiles/a.png", false},  // relative
      {"", false},
  };
  for (const auto& [path, allowed] : cases)
    EXPECT_EQ(!TileScheme::AllowedFile(path, folders, files).isEmpty(), allowed) << path.toStdString();
}

}  // namespace
