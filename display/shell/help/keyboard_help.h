#pragma once
// The two keyboard help panels of the main window and their "kbd" and "tbl" buttons. A panel
// opens when the pointer passes over its button (no mouse button needed) and stays in front
// of the map until the map page's mouse-move message hides both.
#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <vector>

class formMain;

class KeyboardHelpState : public QObject {
  Q_OBJECT
 public:
  explicit KeyboardHelpState(QObject* owner) : QObject(owner) {}

  QWidget* pctHelp_1 = nullptr;
  QWidget* pctHelp_2 = nullptr;
  QWidget* pctKeyboard = nullptr;
  QWidget* pctKeyList = nullptr;
  std::vector<QLabel*> lblKey;
  QLabel* lblTable = nullptr;
  QPlainTextEdit* Text1 = nullptr;
  QPlainTextEdit* Text2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
