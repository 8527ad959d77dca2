/*
 * Encrypts and authenticates small secrets with a key loaded from disk for each call. Protect and
 * Unprotect both go through LoadKey, which reads the key file or creates it and reads it back. The
 * key lives in a SecretKey on the stack, so it is wiped on return and when an exception unwinds.
 */
#include "secret_box.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "folders.h"
#include "run_error.h"

namespace {

// The key in memory, wiped when it goes.
struct SecretKey {
  unsigned char bytes[crypto_secretbox_KEYBYTES];
  SecretKey() = default;
  // Copies are forbidden so that no second key buffer comes about by accident.
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
};

void InitSodium() {
  // A repeated call returns 1, which is success; a negative value alone is a failure.
  if (sodium_init() < 0) throw RunError(kErrPathFileAccess, QStringLiteral("The secret store cannot start"));
}

RunError KeyFileError() {
  return RunError(kErrPathFileAccess, QStringLiteral("Path/File access error (secret key file)"));
}

// On false, key may hold part of the file and must not be used.
bool ReadKeyFile(const QByteArray& path, SecretKey& key) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got = 0;
  ssize_t n = 0;
  while (got < ssize_t(sizeof key.bytes) && (n = ::read(fd, key.bytes + got, sizeof key.bytes - got)) > 0) got += n;
  // One more read must hit the end of the file, so a file longer than the key is refused as well
  // as a shorter one.
  unsigned char extra;
  const bool exact = got == ssize_t(sizeof key.bytes) && ::read(fd, &extra, 1) == 0;
  ::close(fd);
  return exact;
}

// Writes a new key to a private temporary file and links it into place, so two programs that
// start at once end up with the same key and nobody reads a half-written one.
void CreateKeyFile(const QByteArray& path) {
  // The temporary file sits beside the final one because a hard link cannot cross file systems.
  QByteArray temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw KeyFileError();
  ::fchmod(fd, 0600);
  SecretKey key;
  crypto_secretbox_keygen(key.bytes);
  const bool written = ::write(fd, key.bytes, sizeof key.bytes) == ssize_t(sizeof key.bytes) && ::fsync(fd) == 0;
  ::close(fd);
  // link never overwrites. EEXIST means another program got there first, which counts as success
  // because LoadKey then reads that program's key.
  const bool linked = written && (::link(temp.constData(), path.constData()) == 0 || errno == EEXIST);
  ::unlink(temp.constData());
  if (!linked) throw KeyFileError();
}

void LoadKey(SecretKey& key) {
  InitSodium();
  const QString path = SecretBox::KeyFilePath();
  if (path.isEmpty()) throw KeyFileError();
  QDir().mkpath(QFileInfo(path).path());
  const QByteArray native = QFile::encodeName(path);
  if (ReadKeyFile(native, key)) return;
  if (QFileInfo::exists(path)) throw KeyFileError();  // there, but not a key: never replace it
  CreateKeyFile(native);
  // Read back rather than kept from creation, since the file in place may hold the other program's
  // key.
  if (!ReadKeyFile(native, key)) throw KeyFileError();
}

}  // namespace

QString SecretBox::KeyFilePath() {
  const QString explicitPath = qEnvironmentVariable("WANDOREL_KEY_FILE");
  if (!explicitPath.isEmpty()) return explicitPath;
  const QString folder = Folders::UserConfig();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/secret.key");
}

QByteArray SecretBox::Protect(const QByteArray& clear) {
  SecretKey key;
  LoadKey(key);
  // For 5 clear bytes this is 24 + 16 + 5 = 45 bytes.
  QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), Qt::Uninitialized);
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  // A nonce must not repeat under one key, so a fresh one is drawn per call; equal texts thus give
  // different results.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(clear.constData()),
                        size_t(clear.size()), nonce, key.bytes);
  return out;
}

std::optional<QByteArray> SecretBox::Unprotect(const QByteArray& stored) {
  // Exactly 40 bytes is allowed and stands for an empty clear text.
  if (stored.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) return std::nullopt;
  SecretKey key;
  try {
    // This can create the key file when there is none; the stored data then fails the tag check.
    LoadKey(key);
  } catch (const RunError&) {
    return std::nullopt;
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(stored.constData());
  const qsizetype cipherSize = stored.size() - qsizetype(crypto_secretbox_NONCEBYTES);
  // Of 45 stored bytes, 21 are tag and ciphertext, leaving 5 clear bytes.
  QByteArray clear(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), nonce + crypto_secretbox_NONCEBYTES,
                                 size_t(cipherSize), nonce, key.bytes) != 0)
    return std::nullopt;
  return clear;
}
