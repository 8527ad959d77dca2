#pragma once
// The server's window (caption and base page) and its tray icon with the menu
// "&Restore", "Enable &Mobile Unit Input", "Alert &Sound", "&Exit". Only made on a desktop.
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
  void SetCaption(const QString& caption);  // applied a few times a second at most
  void AttachBasePage(QWidget* view);
  void ShowTray();
  void Restore();  // mPopRestore and a left click on the icon

 signals:
  void ExitRequested();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  frmMain& core_;
  QString pendingCaption_;
  QTimer captionTimer_;
  QSystemTrayIcon* tray_ = nullptr;
};
