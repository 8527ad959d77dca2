#pragma once
// formMapUpdating: the "Map Updating - please wait..." notice a fit shows. Every showing arms
// its 30-second timer again, so the notice never outlives it; the timeline redraw and the
// close image end it sooner.
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

class MapUpdatingWindow : public QWidget {
 public:
  explicit MapUpdatingWindow(QWidget* owner);

  void ShowNotice();
  void Timer1_Timer();
  void Image1_Click() { hide(); }

  QString StatusText;  // why the notice is up; not displayed
  QTimer Timer1;
  QLabel* Image1 = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace formMapUpdating {
// The notice of the main window (made on first use).
MapUpdatingWindow& Window();
bool IsLoaded();
// Shows the notice modeless, owned by the main window, with this status text.
void Show(const QString& status);
QString StatusText();
void SetStatusText(const QString& status);
void Hide();
}  // namespace formMapUpdating
