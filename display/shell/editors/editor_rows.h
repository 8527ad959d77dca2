#pragma once
// The data of a row-list editor: rows of up to three text cells and a check box, kept apart
// from the widgets that show them, so a long list is edited without a widget per row.
#include <QColor>
#include <QString>
#include <array>

// Text colours of a cell, as the user sees them.
enum class CellColor {
  Placeholder,  // teal: still the column's placeholder text
  Black,        // accepted text
  Red,          // painted by a column's change rule
  Header,       // the header's own text colour (the secure editor's "Key" placeholder)
};
QColor ToQColor(CellColor color);

inline constexpr int kMaxEditorColumns = 3;

struct EditorCellData {
  QString text;
  CellColor color = CellColor::Black;
};

struct EditorRow {
  bool checked = false;
  std::array<EditorCellData, kMaxEditorColumns> cells{};
  // Still the new row's unfilled entry; moves with the entry, so a moved placeholder still
  // counts as unfilled.
  bool unfilled = false;
  // The loaded entry this row came from (index into the editor's source list), or -1.
  int source = -1;
  // The key cell was typed into since loading.
  bool keyTyped = false;
};
