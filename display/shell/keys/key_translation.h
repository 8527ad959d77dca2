#pragma once
// A Qt key press as the key table reads it: a virtual-key code (letters as upper-case codes,
// main-row digits 48..57, "[" 219, "]" 221) and the shift state (1 Shift, 2 Ctrl, 4 Alt).
// Digits and brackets are read by their position (X11 scan codes 10..19, 34, 35), so Shift+1
// counts as 1 whatever the layout makes of it; keypad keys give no code.
#include <optional>

class QKeyEvent;

struct TableKey {
  int keyCode = 0;
  int shift = 0;
};

std::optional<TableKey> TranslateKey(const QKeyEvent& event);
