#pragma once
// Which typed characters a list cell can hold: the stored list forms and the settings file hold
// one byte per character and no double quote or line break.
#include <QChar>

#include "shell/editors/row_list_editor.h"

namespace StoredTextRules {

// True for a character that can be stored in a list value (Latin-1, no control character, no
// double quote); a description also refuses "~", which ends a unit entry.
bool Storable(QChar c, bool isDescription);

inline constexpr char kRefusedMessage[] = "This character cannot be stored in the list";

// The rule of a free-text cell of at most limit characters: "Enter up to <limit> characters"
// at the limit, the refused-character message for what cannot be stored.
TypingResult LimitedText(QChar c, int keptLength, int limit, bool isDescription = false);

}  // namespace StoredTextRules
