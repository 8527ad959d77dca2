#pragma once
// A text cell of a row-list editor. It never edits itself: caret moves, selection and copy are
// Qt's, every other key goes to the editor's EditKeyPress / EditKeyDown, and paste, cut, undo,
// drops, the middle button, the context menu and input methods change nothing. Only the
// editor sets its text.
#include <QLineEdit>
#include <functional>

class EditorCell : public QLineEdit {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void(EditorCell&, QChar)> keyPress;  // a typed character (8 Backspace, 27 Esc)
    std::function<void(EditorCell&)> deleteKey;        // the Delete key
    std::function<void(EditorCell&)> gotFocus;
    std::function<void(EditorCell&)> clicked;  // click, double click, mouse press
  };

  EditorCell(QWidget* parent, Handlers handlers);

  // Which row (0 header) and column this widget shows at present.
  int row = 0;
  int column = 0;

  // Sets the text as the editor's own change (not an edit by the user).
  void SetShownText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Handlers handlers_;
  QString shown_;  // the text the editor set; any edit that slips through is undone
};
