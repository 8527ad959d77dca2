/*
 * Exercises the protection of small texts with a key kept in a file. The fixture points an
 * environment variable at a path inside a temporary folder, so each test starts without a key and
 * the first Protect has to make one. The tests then look at both the returned values and the file
 * left on disk.
 */
#include "secret_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "run_error.h"

namespace {

class SecretBoxTest : public ::testing::Test {
 protected:
  // The "keys" folder does not exist yet, so making the key includes making its folder.
  void SetUp() override { UseKeyFile(dir_.path() + "/keys/secret.key"); }
  void TearDown() override { qunsetenv("WANDOREL_KEY_FILE"); }
  void UseKeyFile(const QString& path) { qputenv("WANDOREL_KEY_FILE", path.toLocal8Bit()); }
  QTemporaryDir dir_;
};

TEST_F(SecretBoxTest, RoundTripMakesAPrivateKeyFileOnce) {
  const QByteArray clear = "0123456789abcdef";
  const QByteArray stored = SecretBox::Protect(clear);
  EXPECT_FALSE(stored.contains(clear));
  EXPECT_NE(SecretBox::Protect(clear), stored);  // fresh nonce each time
  EXPECT_EQ(SecretBox::Unprotect(stored), clear);
  // An empty text must come back as an empty value, which differs from the nullopt of a refusal.
  EXPECT_EQ(SecretBox::Unprotect(SecretBox::Protect("")), QByteArray(""));

  const QString keyFile = dir_.path() + "/keys/secret.key";
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  QFile f(keyFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray key = f.readAll();
  SecretBox::Protect("again");
  QFile g(keyFile);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  EXPECT_EQ(g.readAll(), key);  // not replaced
}

TEST_F(SecretBoxTest, DamagedOrForeignTextIsRefused) {
  QByteArray stored = SecretBox::Protect("key text");
  QByteArray flipped = stored;
  // Changes one bit and keeps the length, so a check of size alone would not catch it.
  flipped[flipped.size() - 1] = char(flipped.back() ^ 1);
  EXPECT_FALSE(SecretBox::Unprotect(flipped).has_value());
  EXPECT_FALSE(SecretBox::Unprotect(stored.left(10)).has_value());
  EXPECT_FALSE(SecretBox::Unprotect({}).has_value());

  UseKeyFile(dir_.path() + "/other.key");
  EXPECT_FALSE(SecretBox::Unprotect(stored).has_value());
}

TEST_F(SecretBoxTest, KeyFileThatIsNotAKeyIsNeverReplaced) {
  const QString path = dir_.path() + "/bad.key";
  UseKeyFile(path);
  {
    // The inner scope closes the file, so its five bytes are on disk before Protect reads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("short");
  }
  EXPECT_THROW(SecretBox::Protect("x"), RunError);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("short"));
}

}  // namespace
