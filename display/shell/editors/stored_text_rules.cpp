/*
 * Judges one typed character at a time, testing the length limit before asking whether the
 * character can be stored.
 */
#include "shell/editors/stored_text_rules.h"

namespace StoredTextRules {

bool Storable(QChar c, bool isDescription) {
  const char16_t u = c.unicode();
  if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF) return false;
  if (u == '"') return false;
  return !(isDescription && u == '~');
}

TypingResult LimitedText(QChar c, int keptLength, int limit, bool isDescription) {
  // A limit of 0 or less means no length limit.
  if (limit > 0 && keptLength >= limit) return {false, c, "Enter up to " + QString::number(limit) + " characters"};
  if (!Storable(c, isDescription)) return {false, c, QString::fromLatin1(kRefusedMessage)};
  return {true, c, {}};
}

}  // namespace StoredTextRules
