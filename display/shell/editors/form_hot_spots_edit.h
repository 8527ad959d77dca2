#pragma once
// The Wi-Fi hotspot name editor: one SSID per row. Apply stores "SSIDs" (in demo mode too) and
// rebuilds the hotspot menu. A "Prohibited" list can be emptied, a "Permitted" one keeps a row.
#include <QStringList>
#include <functional>

#include "shell/editors/row_list_editor.h"

class formHotSpots_Edit : public RowListEditor {
  Q_OBJECT
 public:
  struct Hooks {
    std::function<QString()> listMode;  // "Permitted" or "Prohibited", read at each row change
    std::function<void()> loadSSIDs;
  };
  formHotSpots_Edit(QStringList names, Hooks hooks, QWidget* owner);

 protected:
  void LoadRows() override;
  int SourceCount() const override { return static_cast<int>(names_.size()); }
  TypingResult TypeRule(const EditorRow& row, int column, QChar c, int keptLength) override;
  void ChangeRule(EditorRow& row, int column) override;
  void Edited(EditorRow& row, int column) override;
  bool Blocks(const EditorRow& row) const override;
  bool DeleteEnabled(int rowCount) const override;
  void Apply() override;

 private:
  QStringList names_;
  Hooks hooks_;
};

// Shared by both hotspot editors: the SSID column's rules.
namespace SsidColumn {
inline constexpr int kLimit = 32;
// Red once named; the placeholder colour while the row's entry is still unfilled.
void ChangeRule(EditorRow& row);
// Unfilled rows and empty names (an empty name would end the units' name list) block Apply.
bool Blocks(const EditorRow& row);
}  // namespace SsidColumn
