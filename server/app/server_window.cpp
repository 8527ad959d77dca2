/*
 * Hosts the base page in a window and drives the core through three shared actions, placed either
 * in a tray menu or in the window's own menus. Captions wait in pendingCaption_ until a timer
 * applies them. Closing the window emits ExitRequested and leaves ending the program to whoever is
 * connected. ShowTray reads the core's state when it first makes the actions, so it belongs after
 * the core has loaded.
 */
#include "server_window.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>
#include <functional>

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

// The base page keeps using its view until the links end, so the window does not delete it.
ServerWindow::~ServerWindow() {
  // Without a parent the view is not deleted among this window's children; the QPointer is null if
  // the view has already gone.
  if (basePage_) basePage_->setParent(nullptr);
}

void ServerWindow::AttachBasePage(QWidget* view) {
  if (!view) return;
  // Adding the view to the layout makes this window its parent, which the destructor has to undo.
  layout()->addWidget(view);
  basePage_ = view;
}

void ServerWindow::Restore() {
  // Clearing just this bit lets a maximized window come back maximized.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void ServerWindow::MakeCommands() {
  // A repeated call keeps the existing actions instead of appending three more.
  if (!commands_.isEmpty()) return;
  // A check mark that always shows the core's state after its click.
  const auto addCheckable = [this](const QString& caption, std::function<void()> click, std::function<bool()> state) {
    auto* action = new QAction(caption, this);
    action->setCheckable(true);
    action->setChecked(state());
    connect(action, &QAction::triggered, this, [action, click, state] {
      click();
      // Qt has already flipped the mark by now; reading the core back corrects it if the core did
      // not follow.
      action->setChecked(state());
    });
    commands_.append(action);
  };
  frmMain& core = core_;
  addCheckable(
      QStringLiteral("Enable &Mobile Unit Input"), [&core] { core.mPopEnableMUs_Click(); },
      [&core] { return core.UnitInputEnabled(); });
  addCheckable(
      QStringLiteral("Alert &Sound"), [&core] { core.mPopSound_Click(); }, [&core] { return core.ServerSound(); });
  auto* exit = new QAction(QStringLiteral("&Exit"), this);
  // Going through closeEvent gives this action and the title bar's button the same ending.
  connect(exit, &QAction::triggered, this, [this] { close(); });
  commands_.append(exit);
}

void ServerWindow::ShowTray(bool trayAvailable) {
  MakeCommands();
  if (!trayAvailable) {
    // The window stays reachable and carries the commands itself.
    addActions(commands_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* bar = new QMenuBar(this);
    bar->addMenu(QStringLiteral("&Server"))->addActions(commands_);
    layout()->setMenuBar(bar);
    return;
  }
  // A non-null tray_ also lets changeEvent hide a minimized window; without a tray it stays null,
  // so the window cannot vanish with no icon to restore it.
  tray_ = new QSystemTrayIcon(windowIcon(), this);
  tray_->setToolTip(QStringLiteral("Wandorel Server"));
  auto* menu = new QMenu(QStringLiteral("&SysTray"), this);
  connect(menu->addAction(QStringLiteral("&Restore")), &QAction::triggered, this, &ServerWindow::Restore);
  menu->addActions(commands_);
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
