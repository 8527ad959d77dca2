/*
 * Shows one cell's text and turns user input into calls to the editor's handlers, without changing
 * the text itself. Key presses are sorted first: caret moves, selection and copy go to Qt, and the
 * rest are swallowed and passed on as Delete or as single characters. The editor answers by
 * calling SetShownText, which also records the text in shown_. If Qt edits the field by some other
 * way, the constructor's textEdited handler puts shown_ back.
 */
#include "shell/editors/editor_cell.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace {

// Keys that only move the caret or the selection, or copy: Qt handles these itself.
bool IsNavigationOrCopy(QKeyEvent* event) {
  static const QKeySequence::StandardKey kAllowed[] = {QKeySequence::Copy,
                                                       QKeySequence::SelectAll,
                                                       QKeySequence::MoveToNextChar,
                                                       QKeySequence::MoveToPreviousChar,
                                                       QKeySequence::MoveToNextWord,
                                                       QKeySequence::MoveToPreviousWord,
                                                       QKeySequence::MoveToStartOfLine,
                                                       QKeySequence::MoveToEndOfLine,
                                                       QKeySequence::MoveToStartOfBlock,
                                                       QKeySequence::MoveToEndOfBlock,
                                                       QKeySequence::SelectNextChar,
                                                       QKeySequence::SelectPreviousChar,
                                                       QKeySequence::SelectNextWord,
                                                       QKeySequence::SelectPreviousWord,
                                                       QKeySequence::SelectStartOfLine,
                                                       QKeySequence::SelectEndOfLine,
                                                       QKeySequence::SelectStartOfBlock,
                                                       QKeySequence::SelectEndOfBlock,
                                                       QKeySequence::Deselect};
  for (const auto key : kAllowed)
    if (event->matches(key)) return true;
  return false;
}

}  // namespace

EditorCell::EditorCell(QWidget* parent, Handlers handlers) : QLineEdit(parent), handlers_(std::move(handlers)) {
  setAcceptDrops(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setFrame(false);
  setDragEnabled(false);
  // Safety net: an edit by any road not closed below is undone at once.
  connect(this, &QLineEdit::textEdited, this, [this] {
    // The undone edit may have left the caret past the end of the restored text: with 5 characters
    // shown and 3 pasted at the end, it stands at 8 and is brought back to 5. QLineEdit::setText
    // does not emit textEdited, so restoring cannot call this handler again.
    const int caret = std::min<int>(cursorPosition(), shown_.size());
    QLineEdit::setText(shown_);
    setCursorPosition(caret);
  });
}

void EditorCell::SetShownText(const QString& text) {
  // Recorded before the early return and before the widget changes, so an undo always restores the
  // editor's latest text.
  shown_ = text;
  if (QLineEdit::text() == text) return;
  QLineEdit::setText(text);
  // setText leaves the caret at the end, which scrolls a long text to its end; a cell that
  // is not being edited shows its start.
  if (!hasFocus()) setCursorPosition(0);
}

void EditorCell::keyPressEvent(QKeyEvent* event) {
  if (IsNavigationOrCopy(event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Accepted even when nothing comes of the key, so that Return or Escape does not travel on to
  // the parent window.
  event->accept();
  // Header cells allow selection and copy but report no typing or deletion.
  if (row == 0) return;
  // Shift is left out of the mask, so a capital letter still counts as typing and Shift with
  // Delete still counts as Delete.
  const auto modifiers = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (event->key() == Qt::Key_Delete && !modifiers) {
    if (handlers_.deleteKey) handlers_.deleteKey(*this);
    return;
  }
  if (modifiers) return;  // paste, cut, undo and other shortcuts change nothing
  // These three keys get fixed codes whatever text the event carries, so handlers see 8, 27 or 13,
  // and both Enter keys look alike. A key without text, such as Shift alone, leaves the string
  // empty and the loop below sends nothing.
  QString typed = event->text();
  if (event->key() == Qt::Key_Backspace) typed = QString(QChar(8));
  if (event->key() == Qt::Key_Escape) typed = QString(QChar(27));
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) typed = QString(QChar(13));
  for (const QChar c : typed)
    if (handlers_.keyPress) handlers_.keyPress(*this, c);
}

void EditorCell::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (handlers_.gotFocus) handlers_.gotFocus(*this);
}

void EditorCell::mousePressEvent(QMouseEvent* event) {
  // On X11 the middle button pastes the selection, so neither its press nor its release reaches
  // QLineEdit.
  if (event->button() == Qt::MiddleButton) return event->accept();
  QLineEdit::mousePressEvent(event);
  if (handlers_.clicked) handlers_.clicked(*this);
}

void EditorCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) return event->accept();  // the selection paste
  QLineEdit::mouseReleaseEvent(event);
}

void EditorCell::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) return event->accept();
  QLineEdit::mouseDoubleClickEvent(event);
  // Qt delivers the first press of a double click through mousePressEvent, so a full double click
  // calls this handler twice.
  if (handlers_.clicked) handlers_.clicked(*this);
}

void EditorCell::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }
void EditorCell::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
void EditorCell::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void EditorCell::dropEvent(QDropEvent* event) { event->ignore(); }
