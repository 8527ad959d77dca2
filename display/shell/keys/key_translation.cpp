/*
 * Maps a key press to the key table's code, trying the physical position first and Qt's key value
 * only where the position is not a listed one, so letters follow the layout.
 */
#include "shell/keys/key_translation.h"

#include <QKeyEvent>

namespace {

constexpr int kBracketOpen = 219, kBracketClose = 221;

std::optional<int> ByPosition(quint32 scanCode) {
  // Scan code 12 gives '1' + 2, which is '3'.
  if (scanCode >= 10 && scanCode <= 18) return '1' + static_cast<int>(scanCode - 10);
  if (scanCode == 19) return '0';
  if (scanCode == 34) return kBracketOpen;
  if (scanCode == 35) return kBracketClose;
  return std::nullopt;
}

}  // namespace

std::optional<TableKey> TranslateKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers();
  TableKey key;
  key.shift =
      (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) | (mods & Qt::AltModifier ? 4 : 0);
  // Must precede the lookups, since keypad digits share Qt's Key_0 to Key_9 values.
  if (mods & Qt::KeypadModifier) return std::nullopt;
  if (const auto code = ByPosition(event.nativeScanCode())) {
    key.keyCode = *code;
    return key;
  }
  const int k = event.key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z)
    key.keyCode = 'A' + (k - Qt::Key_A);
  else if (k >= Qt::Key_0 && k <= Qt::Key_9)
    key.keyCode = '0' + (k - Qt::Key_0);
  else if (k == Qt::Key_BracketLeft)
    key.keyCode = kBracketOpen;
  else if (k == Qt::Key_BracketRight)
    key.keyCode = kBracketClose;
  else
    return std::nullopt;
  return key;
}
