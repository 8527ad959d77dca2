#pragma once
// formPersist: the small window of a persistent alert. Any key (Tab and Esc too) or a mouse press
// closes it; closing ends the persistent alert. While shown it takes the focus back when it
// loses it, once per loss and from the event loop, but not while a modal window or a popup is
// open, so other windows can still be used.
#include <QLabel>
#include <QWidget>

class formPersist : public QWidget {
  Q_OBJECT
 public:
  explicit formPersist(QWidget* owner);

  // Centred over the main window in its normal state, else on the work area.
  void Form_Load(const QRect& mainWindow, bool mainWindowNormal, const QRect& workArea);

  QLabel* Label1;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RetakeFocus();
  bool retakePending_ = false;
};
