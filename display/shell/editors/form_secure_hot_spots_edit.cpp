/*
 * Edits the secure hotspots as rows and writes them back as one stored list. LoadRows links each
 * row to its entry by index, and the base class moves that link with the row, so Apply can still
 * reach the entry's sealed key after moves and deletions. Edited records which keys the user
 * changed, and that decides between the typed key and the sealed one.
 */
#include "shell/editors/form_secure_hot_spots_edit.h"

#include "settings_store.h"
#include "shell/editors/form_hot_spots_edit.h"
#include "shell/editors/stored_text_rules.h"

namespace {

constexpr int kKeyLimit = 64;

EditorDesign SecureDesign() {
  EditorDesign d;
  d.caption = QStringLiteral("Wandorel Wi-Fi Secure HotSpots List");
  d.columns = {{"Wi-Fi HotSpot Name (SSID)", 360, 3735, "Enter This Wi-Fi HotSpot's Name (SSID) Here"},
               {"Protocol", 4080, 855, "Protocol", CellColor::Placeholder, false},
               {"Key", 4920, 2655, "Key", CellColor::Header, true, true}};
  d.labelWidth = 375;
  d.keyErrorTitle = QStringLiteral("Wandorel key entry error");
  return d;
}

}  // namespace

formSecureHotSpots_Edit::formSecureHotSpots_Edit(QList<SecureSSID> entries, Hooks hooks, QWidget* owner)
    : RowListEditor(SecureDesign(), owner), entries_(std::move(entries)), hooks_(std::move(hooks)) {}

QString formSecureHotSpots_Edit::NextProtocol(const QString& protocol) {
  static const QStringList kCycle = {"WEP", "WPA", "WPA-E", "WPA2", "WPA2-E"};
  // "Protocol" is not in the cycle, so indexOf gives -1 and the first click picks "WEP"; after
  // "WPA2-E" (index 4), (4 + 1) % 5 returns to "WEP".
  const qsizetype at = kCycle.indexOf(protocol);
  return at < 0 ? kCycle[0] : kCycle[(at + 1) % kCycle.size()];
}

void formSecureHotSpots_Edit::LoadRows() {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    const SecureSSID& entry = entries_[i];
    AddRow();
    const int k = RowCount();
    // AddRow has just marked the row unfilled and filled in placeholders; both must give way to
    // the stored entry.
    ChangeRow(k, [i](EditorRow& row) {
      row.unfilled = false;
      row.source = static_cast<int>(i);
    });
    SetCellText(k, kSSID, entry.name);
    SetCellText(k, kProtocol, entry.protocol);
    SetCellColor(k, kProtocol, CellColor::Black);
    // An unreadable key shows as empty, not as "Key", so Blocks does not hold Apply back for it.
    SetCellText(k, kKey, entry.keyReadable ? entry.key : QString());
  }
}

TypingResult formSecureHotSpots_Edit::TypeRule(const EditorRow&, int column, QChar c, int keptLength) {
  return StoredTextRules::LimitedText(c, keptLength, column == kKey ? kKeyLimit : SsidColumn::kLimit);
}

void formSecureHotSpots_Edit::ChangeRule(EditorRow& row, int column) {
  if (column == kSSID) SsidColumn::ChangeRule(row);
}

void formSecureHotSpots_Edit::Edited(EditorRow& row, int column) {
  if (column == kSSID) row.unfilled = false;
  // Deleting characters counts too: once the key is touched, Apply writes the cell's text, even if
  // empty.
  if (column == kKey) row.keyTyped = true;
}

bool formSecureHotSpots_Edit::Blocks(const EditorRow& row) const {
  return SsidColumn::Blocks(row) || row.cells[kProtocol].text == QLatin1String("Protocol") ||
         row.cells[kKey].text == QLatin1String("Key");
}

void formSecureHotSpots_Edit::CellClicked(int row, int column) {
  if (column != kProtocol) return;
  SetCellText(row, kProtocol, NextProtocol(Row(row).cells[kProtocol].text));
  SetCellColor(row, kProtocol, CellColor::Black);
}

void formSecureHotSpots_Edit::Apply() {
  QList<SecureSSID> entries;
  for (int k = 1; k <= RowCount(); ++k) {
    const EditorRow& row = Row(k);
    SecureSSID entry;
    entry.name = row.cells[kSSID].text;
    entry.protocol = row.cells[kProtocol].text;
    entry.key = row.cells[kKey].text;
    // entries_ stays as it was passed in, so row.source remains a valid index; new rows fail the
    // >= 0 test.
    if (row.source >= 0 && !row.keyTyped && !entries_[row.source].keyReadable) {
      entry.keyReadable = false;
      entry.sealedKey = entries_[row.source].sealedKey;
    }
    entries.append(entry);
  }
  Library::SaveSettingX(Library::kApp, Library::kSection, QStringLiteral("SecureSSIDs"), FormatSecureSSIDs(entries));
  if (hooks_.loadSecureSSIDs) hooks_.loadSecureSSIDs();
}
