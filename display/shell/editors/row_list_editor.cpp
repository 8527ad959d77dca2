/*
 * Keeps the list as data in rows_ and shows a window of it through a small pool of reusable row
 * widgets. User input reaches a row through ChangeRow, which takes the row out of the Apply
 * counts, changes it, counts it again and rebinds the widget showing it, if there is one.
 * Form_Load must run after construction and before the first show, because it fills the rows and
 * sets the window's size. While batch_ is above zero, widget updates are held back, and the code
 * that ends the batch must call SetCurrentRow and Relayout to catch up.
 */
#include "shell/editors/row_list_editor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "message_sink.h"
#include "run_error.h"
#include "shell/display_services.h"
#include "shell/editors/editor_cell.h"
#include "shell/text_room.h"

namespace {

constexpr int kTwipsPerPixel = 15;
// Integer division drops fractions of a pixel; the design height of 1395 twips gives 93 pixels and
// the row pitch of 300 gives 20.
constexpr int Px(int twips) { return twips / kTwipsPerPixel; }
constexpr int kDesignWidth = Px(7935);
constexpr int kDesignHeight = Px(1395);
constexpr int kRowPitch = Px(300);
constexpr int kRowHeight = Px(195);
constexpr int kRowsLeft = Px(240);
constexpr int kHeaderTop = Px(840);
constexpr int kRowWidth = Px(7575);
constexpr int kTitleBarAllowance = 40;  // the work area also holds the window's frame

void Paint(QWidget& widget, CellColor color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Text, ToQColor(color));
  palette.setColor(QPalette::WindowText, ToQColor(color));
  widget.setPalette(palette);
}

}  // namespace

// One pooled line of widgets. The frame is the Qt parent of the label, check box and cells, so
// deleting it deletes them too. row is the 1-based row shown now; 0 marks the header, which the
// input handlers ignore.
struct RowListEditor::RowView {
  QWidget* frame = nullptr;
  QLabel* lblIx = nullptr;
  QCheckBox* chk = nullptr;
  std::vector<EditorCell*> cells;
  int row = 0;
};

// Columns are widened before BuildChrome because the header and separator take their widths from
// the result. Rows are left to Form_Load, since virtual calls made here would not reach the
// derived class.
RowListEditor::RowListEditor(EditorDesign design, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      design_(std::move(design)) {
  // Closing also destroys the editor, so a pointer kept elsewhere must notice deletion, as a
  // QPointer does.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(design_.caption);
  WidenColumnsToTexts();
  BuildChrome();
}

// A column whose title or new-row text needs more room than the design gives grows, the
// columns after it move right by as much, and the window grows with them.
void RowListEditor::WidenColumnsToTexts() {
  QLineEdit probe;
  probe.setFrame(false);
  probe.setFont(font());
  int shift = 0;
  for (EditorColumn& column : design_.columns) {
    column.left += shift;
    const int needed =
        std::max(TextRoom::LineEditWidth(probe, column.placeholder), TextRoom::LineEditWidth(probe, column.header)) *
        kTwipsPerPixel;
    // If the first column (left 360, width 3735) needs 4500 twips, it grows by 765 and a column at
    // 4080 moves to 4845.
    if (needed > column.width) {
      shift += needed - column.width;
      column.width = needed;
    }
  }
  // Rounded up, so that a fraction of a pixel still gets room; a shift of 765 twips gives 51
  // pixels.
  widenedBy_ = (shift + kTwipsPerPixel - 1) / kTwipsPerPixel;
}

int RowListEditor::RowWidth() const { return kRowWidth + widenedBy_; }
int RowListEditor::DesignWidth() const { return kDesignWidth + widenedBy_; }

RowListEditor::~RowListEditor() = default;

void RowListEditor::BuildChrome() {
  const auto button = [this](const char* caption, int left, int width, void (RowListEditor::*click)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setGeometry(Px(left), Px(120), Px(width), Px(615));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
    return b;
  };
  cmdAddRow = button("Add Row", 240, 1095, &RowListEditor::cmdAddRow_Click);
  cmdDeleteRow = button("Delete Row", 1440, 1095, &RowListEditor::cmdDeleteRow_Click);
  cmdMoveRowUp = button("Move Row Up", 2640, 1215, &RowListEditor::cmdMoveRowUp_Click);
  cmdMoveRowDn = button("Move Row Dn", 3960, 1215, &RowListEditor::cmdMoveRowDn_Click);
  cmdCancel = button("Cancel", 5880, 855, &RowListEditor::cmdCancel_Click);
  cmdApply = button("Apply", 6840, 855, &RowListEditor::cmdApply_Click);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setGeometry(0, Px(1065) - 1, Px(7920) + widenedBy_, 2);

  header_ = new QWidget(this);
  header_->setGeometry(kRowsLeft, kHeaderTop, RowWidth(), kRowHeight);
  // The header reuses a row view so that its titles line up with the columns below. Its row stays
  // 0, and its cells are made read-only and unmasked.
  headerView_.reset(MakeRowView(header_, 0));
  headerView_->frame->move(0, 0);
  headerView_->lblIx->clear();
  for (size_t c = 0; c < design_.columns.size(); ++c) {
    headerView_->cells[c]->SetShownText(design_.columns[c].header);
    headerView_->cells[c]->setEchoMode(QLineEdit::Normal);
    headerView_->cells[c]->setReadOnly(true);
  }
  if (headerView_->chk) {
    headerView_->chk->hide();
    auto* lblEnabled = new QLabel(QStringLiteral("Enabled"), headerView_->frame);
    lblEnabled->setGeometry(Px(360), 0, Px(735), kRowHeight);
  }

  rowsArea_ = new QWidget(this);
  rowsArea_->move(kRowsLeft, kHeaderTop + kRowPitch);
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->hide();
  connect(scroll_, &QScrollBar::valueChanged, this, [this] {
    if (auto* cell = qobject_cast<EditorCell*>(focusWidget())) {
      Q_UNUSED(cell);
      cmdCancel->setFocus();  // a cell keeps no focus once it shows another row
    }
    // The view's place in the pool is added to the first shown row: at scroll value 3, the view at
    // index 2 shows row 4 + 2 = 6.
    for (auto& view : views_) Bind(*view, FirstShown() + static_cast<int>(&view - views_.data()));
  });
}

RowListEditor::RowView* RowListEditor::MakeRowView(QWidget* parent, int top) {
  auto* view = new RowView;
  view->frame = new QWidget(parent);
  view->frame->setGeometry(0, top, RowWidth(), kRowHeight);
  view->frame->setAutoFillBackground(true);
  view->lblIx = new QLabel(view->frame);
  view->lblIx->setGeometry(0, 0, Px(design_.labelWidth), kRowHeight);
  if (design_.checkBox) {
    view->chk = new QCheckBox(view->frame);
    view->chk->setGeometry(Px(600), 0, Px(195), kRowHeight);
    // The clicked signal comes only from the user, so Bind can call setChecked without writing
    // back into the row. The lambda keeps the raw view pointer, so the view must live as long as
    // its check box.
    connect(view->chk, &QCheckBox::clicked, this, [this, view](bool checked) {
      if (view->row > 0) SetChecked(view->row, checked);
    });
  }
  EditorCell::Handlers handlers;
  handlers.keyPress = [this](EditorCell& cell, QChar c) { OnKeyPress(cell, c); };
  // The Delete key arrives separately from characters, so the typeable test that OnKeyPress makes
  // is repeated here.
  handlers.deleteKey = [this](EditorCell& cell) {
    int code = 46;
    if (design_.columns[cell.column].typeable) EditKeyDown(cell, code, 0);
  };
  handlers.gotFocus = [this](EditorCell& cell) { OnCellFocus(cell); };
  handlers.clicked = [this](EditorCell& cell) { OnCellClick(cell); };
  for (size_t c = 0; c < design_.columns.size(); ++c) {
    const EditorColumn& column = design_.columns[c];
    auto* cell = new EditorCell(view->frame, handlers);
    cell->column = static_cast<int>(c);
    cell->setGeometry(Px(column.left), 0, Px(column.width), kRowHeight);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    cell->setPalette(palette);
    if (column.password) cell->setEchoMode(QLineEdit::Password);
    view->cells.push_back(cell);
  }
  view->frame->show();
  return view;
}

void RowListEditor::Form_Load() {
  // Loading as a batch avoids a layout and a button update for each row. AddRow still records the
  // current row, so the last row loaded ends up selected.
  ++batch_;
  if (SourceCount() > 0)
    LoadRows();
  else
    AddRow();
  --batch_;
  SetCurrentRow(currentRow_);
  // Relayout must come before EnsureVisible, which needs the final pool size and scroll range.
  Relayout();
  EnsureVisible(currentRow_);
  if (SourceCount() > 0) setTabOrder(cmdCancel, cmdApply);
}

void RowListEditor::AddRow() {
  rows_.emplace_back();
  // The new row is counted at once because each ChangeRow below first subtracts the row; without
  // this the counts would drift.
  Account(rows_.back());
  const int k = RowCount();
  ChangeRow(k, [](EditorRow& row) { row.unfilled = true; });
  for (size_t c = 0; c < design_.columns.size(); ++c) {
    const EditorColumn& column = design_.columns[c];
    if (column.placeholder.isEmpty()) continue;
    SetCellText(k, static_cast<int>(c), column.placeholder);
    // The colour is set after the text so that it overrides any colour the change rule chose for
    // the placeholder.
    SetCellColor(k, static_cast<int>(c), column.newColor);
  }
  if (!batch_) Relayout();
  SetCurrentRow(k);
  if (!batch_) EnsureVisible(k);
}

void RowListEditor::DeleteRow(int r) {
  if (r < 1 || r > RowCount() || !DeleteEnabled(RowCount())) return;
  ++batch_;
  // The entry is moved to the end by neighbour swaps and then dropped: deleting row 2 of 4 swaps 2
  // with 3, then 3 with 4, and removes row 4. The other entries keep their order.
  for (int j = r; j < RowCount(); ++j) SwapRows(j, j + 1);
  --batch_;
  Unaccount(rows_.back());
  rows_.pop_back();
  // The last swap left the current row at the old end, so subtracting one selects the new last
  // row. Removing the sole row gives 0, meaning no current row.
  SetCurrentRow(currentRow_ - 1);
  Relayout();
  EnsureVisible(currentRow_);
}

void RowListEditor::SwapRows(int a, int b) {
  // These bounds make moving the first row up or the last row down a no-op. Equal rows must stop
  // here as well, or the same row would be subtracted twice.
  if (a < 1 || b < 1 || a > RowCount() || b > RowCount() || a == b) return;
  EditorRow& ra = rows_[a - 1];
  EditorRow& rb = rows_[b - 1];
  // Both rows are subtracted with their old contents and added again only after the swap, because
  // the change rules may alter whether a row blocks Apply.
  Unaccount(ra);
  Unaccount(rb);
  // Entries move; colours stay with the row except where a change rule recolours the text.
  std::swap(ra.checked, rb.checked);
  std::swap(ra.unfilled, rb.unfilled);
  std::swap(ra.source, rb.source);
  std::swap(ra.keyTyped, rb.keyTyped);
  for (size_t c = 0; c < design_.columns.size(); ++c) {
    std::swap(ra.cells[c].text, rb.cells[c].text);
    ChangeRule(ra, static_cast<int>(c));
    ChangeRule(rb, static_cast<int>(c));
  }
  Account(ra);
  Account(rb);
  RowChanged(a);
  RowChanged(b);
  // b is the destination, so the selection follows the moved entry and repeated clicks keep moving
  // it.
  SetCurrentRow(b);
  if (!batch_) EnsureVisible(b);
}

void RowListEditor::SetCurrentRow(int n) {
  currentRow_ = n;
  // In a batch only the number is kept; the call made after the batch updates the buttons and
  // Apply.
  if (batch_) return;
  RefreshButtons();
  UpdateApplyEnabled();
}

void RowListEditor::RefreshButtons() {
  const QString n = QString::number(currentRow_);
  cmdDeleteRow->setText("Delete\nRow " + n);
  cmdMoveRowUp->setText("Move\nRow " + n + " Up");
  cmdMoveRowDn->setText("Move\nRow " + n + " Dn");
  // With no current row (0), Delete and both Move buttons are disabled.
  cmdDeleteRow->setEnabled(currentRow_ >= 1 && DeleteEnabled(RowCount()));
  cmdMoveRowUp->setEnabled(currentRow_ >= 2);
  cmdMoveRowDn->setEnabled(currentRow_ >= 1 && currentRow_ < RowCount());
}

void RowListEditor::UpdateApplyEnabled() {
  if (batch_) return;
  cmdApply->setEnabled(ApplyAllowed(checkedRows_, blockingRows_));
}

// Account and Unaccount must be paired around each change to a row. Blocks has to give the same
// answer when a row is subtracted as when it was added, so a field it reads must not change
// outside such a pair.
void RowListEditor::Account(const EditorRow& row) {
  checkedRows_ += row.checked ? 1 : 0;
  blockingRows_ += Blocks(row) ? 1 : 0;
}

void RowListEditor::Unaccount(const EditorRow& row) {
  checkedRows_ -= row.checked ? 1 : 0;
  blockingRows_ -= Blocks(row) ? 1 : 0;
}

// Unlike ReplaceText, this does not call Edited, so loading a row or filling in placeholders does
// not count as user input.
void RowListEditor::SetCellText(int row, int column, const QString& text) {
  ChangeRow(row, [&](EditorRow& r) {
    r.cells[column].text = text;
    ChangeRule(r, column);
  });
  UpdateApplyEnabled();
}

void RowListEditor::SetCellColor(int row, int column, CellColor color) {
  ChangeRow(row, [&](EditorRow& r) { r.cells[column].color = color; });
  UpdateApplyEnabled();
}

void RowListEditor::SetChecked(int row, bool checked) {
  ChangeRow(row, [&](EditorRow& r) { r.checked = checked; });
  UpdateApplyEnabled();
}

// Backspace removes the selection or else the character before the caret: in "abcd" with the caret
// at 2 it leaves "acd" and the caret at 1. At position 0 nothing changes. Backspace and Escape are
// both consumed, so neither reaches the typing rule.
bool RowListEditor::EditKeyPress(EditorCell& cell, int& keyAscii) {
  if (keyAscii != 8 && keyAscii != 27) return true;
  if (keyAscii == 8 && cell.row > 0) {
    const QString text = Row(cell.row).cells[cell.column].text;
    if (cell.selectionLength() > 0) {
      const int start = cell.selectionStart();
      ReplaceText(cell, text.left(start) + text.mid(start + cell.selectionLength()), start);
    } else if (const int s = cell.cursorPosition(); s >= 1) {
      ReplaceText(cell, text.left(s - 1) + text.mid(s), s - 1);
    }
  }
  keyAscii = 0;
  return false;
}

bool RowListEditor::EditKeyDown(EditorCell& cell, int& keyCode, int /*shift*/) {
  if (keyCode != 46) return true;
  if (cell.row > 0) {
    const QString text = Row(cell.row).cells[cell.column].text;
    if (cell.selectionLength() > 0) {
      const int start = cell.selectionStart();
      ReplaceText(cell, text.left(start) + text.mid(start + cell.selectionLength()), start);
    } else if (const int s = cell.cursorPosition(); s < text.size()) {
      ReplaceText(cell, text.left(s) + text.mid(s + 1), s);
    }
  }
  keyCode = 0;
  return false;
}

void RowListEditor::OnKeyPress(EditorCell& cell, QChar c) {
  if (cell.row < 1 || !design_.columns[cell.column].typeable) return;
  int ascii = c.unicode();
  if (!EditKeyPress(cell, ascii)) return;
  const QString text = Row(cell.row).cells[cell.column].text;
  const int selLength = cell.selectionLength();
  // The rule receives the length that remains once the selection is replaced, so a full cell still
  // accepts a character over a selection: 64 characters with 4 selected count as 60.
  const TypingResult result = TypeRule(Row(cell.row), cell.column, c, static_cast<int>(text.size()) - selLength);
  if (!result.accepted) {
    if (!result.refusal.isEmpty())
      ShowMessage(result.refusal, design_.keyErrorTitle, MsgButtons::Ok, MsgIcon::Exclamation);
    return;
  }
  // The caret is read before the colour changes, because that change rebinds the cell. In "abcdef"
  // with "bc" selected, typing X gives "aXdef" and puts the caret at 2.
  const int start = selLength > 0 ? cell.selectionStart() : cell.cursorPosition();
  // Black goes in first so that the change rule run by ReplaceText has the last word on the
  // colour.
  SetCellColor(cell.row, cell.column, CellColor::Black);
  ReplaceText(cell, text.left(start) + result.character + text.mid(start + selLength), start + 1);
}

void RowListEditor::ReplaceText(EditorCell& cell, const QString& text, int caret) {
  const int row = cell.row, column = cell.column;
  ChangeRow(row, [&](EditorRow& r) {
    r.cells[column].text = text;
    // Edited runs before the change rule so that the rule sees the flags it updates, such as
    // unfilled already cleared.
    Edited(r, column);
    ChangeRule(r, column);
  });
  UpdateApplyEnabled();
  // The caret is placed last, when the rebinding in ChangeRow has already put the new text into
  // the widget.
  cell.setCursorPosition(caret);
}

void RowListEditor::OnCellFocus(EditorCell& cell) {
  if (cell.row < 1) return;
  // Selecting the whole text lets the first typed character replace it, and the row gaining focus
  // becomes the one the Move and Delete buttons act on.
  cell.setSelection(0, static_cast<int>(cell.text().size()));
  SetCurrentRow(cell.row);
}

void RowListEditor::OnCellClick(EditorCell& cell) {
  if (cell.row < 1) return;
  const EditorColumn& column = design_.columns[cell.column];
  // Clicking an untouched placeholder selects it again so that typing replaces it; in a cell with
  // its own text the caret stays where the user clicked.
  if (column.typeable && cell.text() == column.placeholder) cell.setSelection(0, static_cast<int>(cell.text().size()));
  CellClicked(cell.row, cell.column);
}

void RowListEditor::cmdApply_Click() {
  // Calls that do not come from the button are held to the same condition as a click.
  if (!cmdApply->isEnabled()) return;
  try {
    Apply();
  } catch (const RunError& e) {
    ShowMessage("Error " + QString::number(e.Number()) + ": " + e.Description(), QStringLiteral("wandorel"),
                MsgButtons::Ok, MsgIcon::Exclamation);
    return;
  }
  close();
}

EditorCell* RowListEditor::CellWidget(int row, int column) const {
  if (row == 0) return headerView_->cells.at(column);
  for (const auto& view : views_)
    if (view->row == row) return view->cells.at(column);
  return nullptr;
}

QCheckBox* RowListEditor::CheckBoxWidget(int row) const {
  for (const auto& view : views_)
    if (view->row == row) return view->chk;
  return nullptr;
}

// The scroll value counts hidden rows above the view, while rows are numbered from 1.
int RowListEditor::FirstShown() const { return scroll_->value() + 1; }

void RowListEditor::Relayout() {
  const int n = RowCount();
  const int room = Services().workArea ? Services().workArea().height() - kTitleBarAllowance : 100000;
  // A work area 1000 pixels high leaves 960 for the window, and (960 - 93) / 20 gives 43 rows. At
  // least one row is allowed however small the area is.
  const int maxShown = std::max(1, (room - kDesignHeight) / kRowPitch);
  const int shown = std::min(n, maxShown);
  const bool scrolling = n > shown;
  const int scrollWidth = scrolling ? scroll_->sizeHint().width() : 0;
  setFixedSize(DesignWidth() + scrollWidth, kDesignHeight + kRowPitch * shown);
  rowsArea_->resize(RowWidth(), kRowPitch * shown);
  while (static_cast<int>(views_.size()) < shown)
    views_.emplace_back(MakeRowView(rowsArea_, kRowPitch * static_cast<int>(views_.size())));
  while (static_cast<int>(views_.size()) > shown) {
    // The view does not delete its widgets itself, so the frame goes first; its check box handler
    // still refers to the view until then.
    delete views_.back()->frame;
    views_.pop_back();
  }
  {
    // Shrinking the range can change the scroll value, and the signal would run the scroll
    // handler, which takes focus from a cell. The loop at the end rebinds the views anyway.
    const QSignalBlocker block(scroll_);
    // With 50 rows and 43 shown the range is 0 to 7, and at 7 the views show rows 8 to 50.
    scroll_->setRange(0, n - shown);
    scroll_->setPageStep(shown);
  }
  scroll_->setGeometry(DesignWidth(), kHeaderTop + kRowPitch, scrollWidth, kRowPitch * shown);
  scroll_->setVisible(scrolling);
  for (size_t i = 0; i < views_.size(); ++i) Bind(*views_[i], FirstShown() + static_cast<int>(i));
}

void RowListEditor::EnsureVisible(int k) {
  const int shown = static_cast<int>(views_.size());
  if (k < 1 || shown == 0) return;
  // Scrolls no further than needed: a row above the view becomes the first one shown, a row below
  // it the last. With 43 shown, row 50 sets the value to 7. The scroll signal then rebinds the
  // views.
  if (k < FirstShown())
    scroll_->setValue(k - 1);
  else if (k >= FirstShown() + shown)
    scroll_->setValue(k - shown);
}

void RowListEditor::RowChanged(int k) {
  // A batch may leave the pool out of step with the rows, so binding waits for Relayout. Outside a
  // batch, a row scrolled out of view has no widget to refresh.
  if (batch_) return;
  for (auto& view : views_)
    if (view->row == k) Bind(*view, k);
}

void RowListEditor::Bind(RowView& view, int k) {
  view.row = k;
  const EditorRow& row = rows_.at(k - 1);
  view.lblIx->setText(QString::number(k));
  if (view.chk) view.chk->setChecked(row.checked);
  for (size_t c = 0; c < view.cells.size(); ++c) {
    EditorCell& cell = *view.cells[c];
    cell.row = k;
    if (design_.columns[c].password)
      cell.setEchoMode(row.cells[c].text == design_.columns[c].placeholder ? QLineEdit::Normal : QLineEdit::Password);
    if (cell.text() != row.cells[c].text || cell.palette().color(QPalette::Text) != ToQColor(row.cells[c].color)) {
      cell.SetShownText(row.cells[c].text);
      Paint(cell, row.cells[c].color);
    } else {
      cell.SetShownText(row.cells[c].text);
    }
  }
}

void RowListEditor::closeEvent(QCloseEvent* event) { event->accept(); }

void RowListEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window is centred on its owner only at the first show, so showing it again keeps the place
  // the user gave it. An owner at left 100 and 1000 wide puts a 600-wide window at 300.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (QWidget* owner = parentWidget()) {
    const QRect base = owner->frameGeometry();
    move(base.left() + (base.width() - width()) / 2, base.top() + (base.height() - height()) / 2);
  }
  if (SourceCount() > 0) cmdCancel->setFocus();
}

void RowListEditor::wheelEvent(QWheelEvent* event) {
  if (!scroll_->isVisible()) return QWidget::wheelEvent(event);
  // A usual wheel notch reports 120, which moves three rows; turning up is positive and lowers the
  // value. The scroll bar limits the result to its range.
  scroll_->setValue(scroll_->value() - event->angleDelta().y() / 40);
  event->accept();
}
