#include "server_window.h"

#include <QCloseEvent>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include "frm_main.h"

ServerWindow::ServerWindow(frmMain& core) : core_(core) {
  setWindowTitle(QStringLiteral("wandorel_server"));
  setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  resize(640, 400);
  new QVBoxLayout(this);
  captionTimer_.setInterval(250);
  connect(&captionTimer_, &QTimer::timeout, this, [this] {
    if (windowTitle() != pendingCaption_) setWindowTitle(pendingCaption_);
  });
  captionTimer_.start();
}

void ServerWindow::SetCaption(const QString& caption) { pendingCaption_ = caption; }

void ServerWindow::AttachBasePage(QWidget* view) {
  if (view) layout()->addWidget(view);
}

void ServerWindow::Restore() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void ServerWindow::ShowTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;  // the window stays reachable
  tray_ = new QSystemTrayIcon(windowIcon(), this);
  tray_->setToolTip(QStringLiteral("Wandorel Server"));
  auto* menu = new QMenu(QStringLiteral("&SysTray"), this);
  connect(menu->addAction(QStringLiteral("&Restore")), &QAction::triggered, this, &ServerWindow::Restore);
  // A check mark that always shows the core's state after its click.
  const auto addCheckable = [this, menu](const QString& caption, void (frmMain::*click)(),
                                         bool (frmMain::*state)() const) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    action->setChecked((core_.*state)());
    connect(action, &QAction::triggered, this, [this, action, click, state] {
      (core_.*click)();
      action->setChecked((core_.*state)());
    });
  };
  addCheckable(QStringLiteral("Enable &Mobile Unit Input"), &frmMain::mPopEnableMUs_Click, &frmMain::UnitInputEnabled);
  addCheckable(QStringLiteral("Alert &Sound"), &frmMain::mPopSound_Click, &frmMain::ServerSound);
  connect(menu->addAction(QStringLiteral("&Exit")), &QAction::triggered, this, [this] { close(); });
  tray_->setContextMenu(menu);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) Restore();
  });
  tray_->show();
}

void ServerWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimised, the server lives in the tray until restored.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && tray_)
    QTimer::singleShot(0, this, &QWidget::hide);
}

void ServerWindow::closeEvent(QCloseEvent* event) {
  if (tray_) tray_->hide();
  event->accept();
  emit ExitRequested();
}
