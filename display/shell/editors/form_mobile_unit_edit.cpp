/*
 * Edits the list of mobile units: a check box for enabled, a hexadecimal ID and a description per
 * row. LoadRows ties each row to its entry in units_ by index, and Apply uses that index to
 * recover descriptions the user never touched. Apply then formats the rows as one list, stores it,
 * and runs the hooks that load the units and, if the user agrees, the map.
 */
#include "shell/editors/form_mobile_unit_edit.h"

#include "message_sink.h"
#include "settings_store.h"
#include "shell/editors/stored_text_rules.h"
#include "shell/module1.h"

namespace {

EditorDesign UnitDesign() {
  EditorDesign d;
  d.caption = QStringLiteral("Wandorel mobile unit assignment window");
  d.columns = {{"Mobile Unit ID", 1200, 1455, "Add New ID Here"},
               {"Mobile Unit Description", 2880, 4455, formMobileUnit_Edit::kDescPlaceholder}};
  d.checkBox = true;
  d.keyErrorTitle = QStringLiteral("wandorel key entry error");
  return d;
}

bool IsHexDigit(QChar c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

formMobileUnit_Edit::formMobileUnit_Edit(QList<MobileUnitEntry> units, Hooks hooks, QWidget* owner)
    : RowListEditor(UnitDesign(), owner), units_(std::move(units)), hooks_(std::move(hooks)) {}

void formMobileUnit_Edit::LoadRows() {
  for (qsizetype i = 0; i < units_.size(); ++i) {
    const MobileUnitEntry& unit = units_[i];
    AddRow();
    const int k = RowCount();
    // The index stays valid only while units_ keeps its order, as Apply looks the entry up again.
    ChangeRow(k, [i](EditorRow& row) { row.source = static_cast<int>(i); });
    SetChecked(k, unit.Enabled());
    SetCellText(k, kID, unit.unitId);
    // The colour is set here because ChangeRule paints only the ID column.
    if (!unit.description.startsWith(QLatin1String("Unit #"))) {
      SetCellText(k, kDesc, unit.description);
      SetCellColor(k, kDesc, CellColor::Black);
    }
  }
}

// Letters are stored in upper case: "a" after 11 kept characters is taken as "A", while a further
// character after 12 is refused with the message. The description has its own rule and is not
// limited to hex digits.
TypingResult formMobileUnit_Edit::TypeRule(const EditorRow&, int column, QChar c, int keptLength) {
  if (column == kDesc) return StoredTextRules::LimitedText(c, keptLength, 0, true);
  const QChar upper = c.toUpper();
  if (IsHexDigit(upper) && keptLength < 12) return {true, upper, {}};
  return {false, c, QStringLiteral("Enter up to 12 \"hex\" characters (0-9, a-f, A-F)")};
}

// An ID stays red until it has exactly 12 characters, so 11 is red and 12 is black.
void formMobileUnit_Edit::ChangeRule(EditorRow& row, int column) {
  if (column == kID) row.cells[kID].color = row.cells[kID].text.size() == 12 ? CellColor::Black : CellColor::Red;
}

void formMobileUnit_Edit::Apply() {
  QList<MobileUnitEntry> units;
  for (int k = 1; k <= RowCount(); ++k) {
    const EditorRow& row = Row(k);
    QString description = row.cells[kDesc].text;
    // A stored "Unit #..." description shows as the placeholder; left untouched it is kept as
    // stored. Only a new row's placeholder becomes the row's default name.
    if (description == kDescPlaceholder)
      description = row.source >= 0 ? units_[row.source].description : "Unit #" + QString::number(k);
    // A new third row left at its placeholder is named "Unit #3", while a loaded "Unit #5" now
    // standing in row 2 keeps its stored name.
    units.append({QLatin1Char(row.checked ? 'X' : '-'), row.cells[kID].text, description});
  }
  const QString list = FormatMobileUnits(units);
  // In demo mode the list goes to memory and the stored "Mobile Units" setting is left as it was.
  if (Module1::DemoMode)
    Module1::DemoMUList = list;
  else
    Library::SaveSettingX(Library::kApp, Library::kSection, QStringLiteral("Mobile Units"), list);
  // Runs before the question, so the units are loaded again even if the user declines the map
  // reload.
  if (hooks_.loadMobileUnits) hooks_.loadMobileUnits();
  if (ShowMessage(QStringLiteral("Do you want to reload the map now?"), QStringLiteral("wandorel"),
                  MsgButtons::YesNo) == MsgAnswer::Yes &&
      hooks_.mapReload)
    hooks_.mapReload();
}
