#pragma once
// The server's window (caption and base page) and its tray icon with the menu
// "&Restore", "Enable &Mobile Unit Input", "Alert &Sound", "&Exit". Only made on a desktop.
// Where the desktop has no system tray (a plain X session, Xvfb) the window itself carries the
// three commands, with their check marks, as its context menu and in a small menu bar.
#include <QAction>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

class frmMain;

class ServerWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ServerWindow(frmMain& core);
  ~ServerWindow() override;
  void SetCaption(const QString& caption);  // applied a few times a second at most
  void AttachBasePage(QWidget* view);
  // The tray icon, or the window's own menus when there is no tray.
  void ShowTray() { ShowTray(QSystemTrayIcon::isSystemTrayAvailable()); }
  void ShowTray(bool trayAvailable);
  // The three commands, in menu order ("Enable &Mobile Unit Input", "Alert &Sound", "&Exit").
  const QList<QAction*>& Commands() const { return commands_; }
  void Restore();  // mPopRestore and a left click on the icon

 signals:
  void ExitRequested();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  frmMain& core_;
  QPointer<QWidget> basePage_;  // the links' view: handed back when the window goes first
  QString pendingCaption_;
  QTimer captionTimer_;
  void MakeCommands();

  QSystemTrayIcon* tray_ = nullptr;
  QList<QAction*> commands_;
};
