#pragma once
// Protection of stored secrets (the hotspot keys): libsodium secretbox under a 32-byte key kept
// in a key file readable by the user only ($WANDOREL_KEY_FILE, else
// $XDG_CONFIG_HOME/wandorel/secret.key), made on first use. The key never leaves this file.
#include <QByteArray>
#include <QString>
#include <optional>

class SecretBox {
 public:
  // nonce (24 bytes) + ciphertext with its tag. RunError(75) when the key file cannot be made
  // or read.
  static QByteArray Protect(const QByteArray& clear);
  // The clear text, or nullopt when stored was not protected with this key or is damaged.
  static std::optional<QByteArray> Unprotect(const QByteArray& stored);

  static QString KeyFilePath();
};
