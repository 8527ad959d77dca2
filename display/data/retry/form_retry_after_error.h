#pragma once
// FormRetryAfterError: the one window of every server-link failure. It counts down about 9.4
// seconds (100 ticks) and retries by itself unless the user answers first. Positions are kept
// in twips (15 to a pixel), as the window lays itself out.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class FormRetryAfterError : public QWidget {
  Q_OBJECT
 public:
  FormRetryAfterError();

  // The error text; the window lays itself out around it (lblL_Change).
  void SetErrorText(const QString& text);

  void tmrPB_Timer();
  void cmdRetryNow_Click();
  void cmdStopRetrying_Click();
  void cmdQuit_Click();

  QLabel* lblL = nullptr;
  QLabel* lblT = nullptr;
  QProgressBar* PB = nullptr;
  QPushButton* cmdRetryNow = nullptr;
  QPushButton* cmdStopRetrying = nullptr;
  QPushButton* cmdQuit = nullptr;
  QTimer* tmrPB = nullptr;

  // Layout in twips: the window's size and each control's left and top.
  int WidthTw() const { return widthTw_; }
  int HeightTw() const { return heightTw_; }
  QPoint TwipsOf(const QWidget* control) const { return control->pos() * 15; }

 signals:
  void Answered();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void lblL_Change();
  void Answer(const QString& answer);
  void PlaceTwips(QWidget* control, int left, int top);
  void HoldSize();

  int widthTw_ = 4710;
  int heightTw_ = 2775;
};
