#pragma once
// The unit list editor: per row the enabled check box, the 12-hex-digit unit ID and the
// description. Apply stores "Mobile Units" (in demo mode only Module1::DemoMUList), rebuilds
// the unit menu and offers to reload the map.
#include <functional>

#include "list_settings.h"
#include "shell/editors/row_list_editor.h"

class formMobileUnit_Edit : public RowListEditor {
  Q_OBJECT
 public:
  struct Hooks {
    std::function<void()> loadMobileUnits;  // rebuilds the unit menu from the stored list
    std::function<void()> mapReload;
  };
  // units: the unit menu's entries (check mark as the flag) in menu order.
  formMobileUnit_Edit(QList<MobileUnitEntry> units, Hooks hooks, QWidget* owner);

  static constexpr int kID = 0, kDesc = 1;
  static inline const QString kDescPlaceholder = QStringLiteral("Enter This Mobile Unit's Description Here");

 protected:
  void LoadRows() override;
  int SourceCount() const override { return static_cast<int>(units_.size()); }
  TypingResult TypeRule(const EditorRow& row, int column, QChar c, int keptLength) override;
  void ChangeRule(EditorRow& row, int column) override;
  bool Blocks(const EditorRow& row) const override { return row.cells[kID].color != CellColor::Black; }
  bool ApplyAllowed(int checkedRows, int blockingRows) const override { return checkedRows > 0 && blockingRows == 0; }
  bool DeleteEnabled(int rowCount) const override { return rowCount >= 2; }
  void Apply() override;

 private:
  QList<MobileUnitEntry> units_;
  Hooks hooks_;
};
