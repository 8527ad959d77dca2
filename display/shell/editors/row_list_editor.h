#pragma once
// The row-list editor shared by the unit, hotspot and secure hotspot windows: a fixed-size tool
// window owned by the main window (not a dialog: Esc does not close it, Enter presses no
// button), a bar of six buttons, a header row and one row per list entry. Rows are data
// (EditorRow); a pool of row widgets shows the rows that fit in the work area's height and
// scrolls over the rest. Nothing reaches the menus or settings until Apply.
//
// Sizes follow the window's design in twips, 15 twips to a pixel: row k's top is
// 840 + 300 k twips, and the window is 300 twips taller per data row.
#include <QWidget>
#include <optional>
#include <vector>

#include "shell/editors/editor_rows.h"

class EditorCell;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

struct EditorColumn {
  QString header;       // the column title in the header row
  int left = 0;         // twips, inside the row
  int width = 0;        // twips
  QString placeholder;  // a new row's text
  CellColor newColor = CellColor::Placeholder;
  bool typeable = true;
  bool password = false;
};

struct EditorDesign {
  QString caption;
  std::vector<EditorColumn> columns;
  int labelWidth = 255;  // twips, the number label
  bool checkBox = false;
  QString keyErrorTitle;
};

// What a member window's typing rule makes of a character.
struct TypingResult {
  bool accepted = false;
  QChar character;  // as inserted (the ID rule upper-cases)
  QString refusal;  // message when refused; empty: refused silently
};

class RowListEditor : public QWidget {
  Q_OBJECT
 public:
  RowListEditor(EditorDesign design, QWidget* owner);
  ~RowListEditor() override;

  // Builds the rows from the member's source list; an empty list gives one placeholder row.
  void Form_Load();
  void AddRow();
  void DeleteRow(int r);
  void SwapRows(int a, int b);
  void SetCurrentRow(int n);
  // Backspace (8) and Escape (27); false for these, true for any other character.
  bool EditKeyPress(EditorCell& cell, int& keyAscii);
  // The Delete key (46); the key code is cleared.
  bool EditKeyDown(EditorCell& cell, int& keyCode, int shift);
  void UpdateApplyEnabled();

  void cmdAddRow_Click() { AddRow(); }
  void cmdDeleteRow_Click() { DeleteRow(currentRow_); }
  void cmdMoveRowUp_Click() { SwapRows(currentRow_, currentRow_ - 1); }
  void cmdMoveRowDn_Click() { SwapRows(currentRow_, currentRow_ + 1); }
  void cmdCancel_Click() { close(); }
  // Writes the list through the member; a failed save shows "Error n: description" and the
  // window stays.
  void cmdApply_Click();

  int CurrentRow() const { return currentRow_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const EditorRow& Row(int k) const { return rows_.at(k - 1); }  // 1-based
  // The widget showing cell (row, column) now, or nullptr when that row is scrolled away.
  EditorCell* CellWidget(int row, int column) const;
  QCheckBox* CheckBoxWidget(int row) const;
  // Scrolls so that row k is shown.
  void EnsureVisible(int k);

  QPushButton* cmdAddRow;
  QPushButton* cmdDeleteRow;
  QPushButton* cmdMoveRowUp;
  QPushButton* cmdMoveRowDn;
  QPushButton* cmdCancel;
  QPushButton* cmdApply;

 protected:
  // Member rules.
  virtual void LoadRows() = 0;  // AddRow and fill for each source entry; returns nothing
  virtual int SourceCount() const = 0;
  virtual TypingResult TypeRule(const EditorRow& row, int column, QChar c, int keptLength) = 0;
  virtual void ChangeRule(EditorRow&, int /*column*/) {}
  // The user changed the cell's text (typing, Backspace, Delete).
  virtual void Edited(EditorRow&, int /*column*/) {}
  // The row holds Apply back; counted as rows change, never by a rescan.
  virtual bool Blocks(const EditorRow& row) const = 0;
  virtual bool ApplyAllowed(int checkedRows, int blockingRows) const {
    Q_UNUSED(checkedRows);
    return blockingRows == 0;
  }
  virtual bool DeleteEnabled(int rowCount) const = 0;
  virtual void CellClicked(int /*row*/, int /*column*/) {}
  // Writes the list; may throw RunError. Closing is the machinery's.
  virtual void Apply() = 0;

  // Changes a cell's text as the member's handlers do: runs the change rule and keeps counts.
  void SetCellText(int row, int column, const QString& text);
  void SetCellColor(int row, int column, CellColor color);
  void SetChecked(int row, bool checked);
  template <class Change>
  void ChangeRow(int k, Change change) {
    Unaccount(rows_[k - 1]);
    change(rows_[k - 1]);
    Account(rows_[k - 1]);
    RowChanged(k);
  }
  EditorRow& MutableRow(int k) { return rows_[k - 1]; }
  const EditorDesign& Design() const { return design_; }

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct RowView;

  void WidenColumnsToTexts();
  int RowWidth() const;
  int DesignWidth() const;
  void BuildChrome();
  RowView* MakeRowView(QWidget* parent, int top);
  void Account(const EditorRow& row);
  void Unaccount(const EditorRow& row);
  void RowChanged(int k);
  void Relayout();
  void Bind(RowView& view, int k);
  void RefreshButtons();
  void ReplaceText(EditorCell& cell, const QString& text, int caret);
  void OnKeyPress(EditorCell& cell, QChar c);
  void OnCellFocus(EditorCell& cell);
  void OnCellClick(EditorCell& cell);
  int FirstShown() const;

  EditorDesign design_;
  std::vector<EditorRow> rows_;
  int currentRow_ = 0;
  int checkedRows_ = 0;
  int blockingRows_ = 0;
  int batch_ = 0;  // > 0 while many rows change at once: widgets are refreshed at the end
  bool shownOnce_ = false;
  int widenedBy_ = 0;  // pixels the columns grew beyond the design to hold their texts

  QWidget* header_ = nullptr;
  std::unique_ptr<RowView> headerView_;
  QWidget* rowsArea_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  std::vector<std::unique_ptr<RowView>> views_;
};
