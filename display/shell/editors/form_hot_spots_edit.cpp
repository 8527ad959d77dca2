/*
 * Edits the list of hotspot names on top of RowListEditor, one name per row in a single column.
 * LoadRows copies the given names into rows, the rule overrides judge typing, colour and deletion,
 * and Apply writes all rows back as one setting. The column's colour and blocking rules sit in
 * SsidColumn so that another editor can use them too.
 */
#include "shell/editors/form_hot_spots_edit.h"

#include "list_settings.h"
#include "settings_store.h"
#include "shell/editors/stored_text_rules.h"

namespace SsidColumn {

void ChangeRule(EditorRow& row) { row.cells[0].color = row.unfilled ? CellColor::Placeholder : CellColor::Red; }

bool Blocks(const EditorRow& row) { return row.unfilled || row.cells[0].text.isEmpty(); }

}  // namespace SsidColumn

namespace {

EditorDesign HotSpotsDesign() {
  EditorDesign d;
  d.caption = QStringLiteral("Wandorel Wi-Fi HotSpots Edit Window");
  d.columns = {{"Wi-Fi HotSpot Name (SSID)", 840, 4815, "Add New Wi-Fi HotSpot's Name (SSID) Here"}};
  d.keyErrorTitle = QStringLiteral("Wandorel key entry error");
  return d;
}

}  // namespace

formHotSpots_Edit::formHotSpots_Edit(QStringList names, Hooks hooks, QWidget* owner)
    : RowListEditor(HotSpotsDesign(), owner), names_(std::move(names)), hooks_(std::move(hooks)) {}

void formHotSpots_Edit::LoadRows() {
  for (const QString& name : names_) {
    AddRow();
    // A loaded name is not a placeholder; with the flag left set, Blocks would hold back a row
    // that has a name.
    ChangeRow(RowCount(), [](EditorRow& row) { row.unfilled = false; });
    SetCellText(RowCount(), 0, name);
  }
}

TypingResult formHotSpots_Edit::TypeRule(const EditorRow&, int, QChar c, int keptLength) {
  return StoredTextRules::LimitedText(c, keptLength, SsidColumn::kLimit);
}

void formHotSpots_Edit::ChangeRule(EditorRow& row, int column) {
  if (column == 0) SsidColumn::ChangeRule(row);
}

void formHotSpots_Edit::Edited(EditorRow& row, int column) {
  if (column == 0) row.unfilled = false;
}

bool formHotSpots_Edit::Blocks(const EditorRow& row) const { return SsidColumn::Blocks(row); }

// With one row left, deletion is allowed for "Prohibited" and refused for "Permitted"; with two
// rows it is allowed for both, and with none for neither. A missing listMode hook counts as not
// prohibited.
bool formHotSpots_Edit::DeleteEnabled(int rowCount) const {
  const bool prohibited = hooks_.listMode && hooks_.listMode() == QLatin1String("Prohibited");
  return rowCount >= 2 || (rowCount >= 1 && prohibited);
}

void formHotSpots_Edit::Apply() {
  QStringList names;
  for (int k = 1; k <= RowCount(); ++k) names.append(Row(k).cells[0].text);
  // Stored before the hook runs, so a hook that reads the setting finds the new names.
  Library::SaveSettingX(Library::kApp, Library::kSection, QStringLiteral("SSIDs"), FormatSSIDs(names));
  if (hooks_.loadSSIDs) hooks_.loadSSIDs();
}
