/*
 * Loads the hash keys from the settings, each falling back to its own default independently.
 */
#include "hash_settings.h"

#include "settings_store.h"

namespace Hash {

static uint32_t HexSetting(const char* key, uint32_t fallback) {
  const QString fallbackText = QStringLiteral("%1").arg(fallback, 8, 16, QLatin1Char('0')).toUpper();
  const QString text = Library::GetStartup(QString::fromLatin1(key), fallbackText);
  uint32_t value = 0;
  // The size test is needed because ParseHex32 also accepts shorter texts such as "1F".
  return text.size() == 8 && ParseHex32(text, &value) ? value : fallback;
}

HashKeys KeysFromSettings() {
  const HashKeys defaults;
  return HashKeys{HexSetting("Hash Seed", defaults.seed), HexSetting("Hash Mask", defaults.mask)};
}

}  // namespace Hash
