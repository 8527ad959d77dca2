// wandorel_server: the data server. With a desktop it shows its window and tray icon; without
// one (a service, CI) the same program runs headless. It reads no command-line arguments.
#include <sys/resource.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "desktop_environment.h"
#include "frm_main.h"
#include "library.h"
#include "links_setup.h"
#include "message_sink.h"
#include "screen_fit.h"
#include "server_window.h"
#include "service_notify.h"
#include "settings_store.h"
#include "shutdown_signals.h"
#include "tick_player.h"
#include "unattended_end.h"
#include "widget_message_sink.h"

namespace {

// One socket per unit and the data files kept open: take every descriptor the system allows.
void RaiseFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// A display that cannot be reached (a service started with a desktop that has gone since) leaves
// the server headless instead of ending it.
void FallBackToHeadless() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  qputenv("QT_QPA_PLATFORM",
          qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
}

}  // namespace

int main(int argc, char** argv) {
  RaiseFileLimit();
  std::unique_ptr<QCoreApplication> app;
  if (HasDesktop()) {
    FallBackToHeadless();
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  const bool desktop = qobject_cast<QApplication*>(app.get()) && OnRealDesktop();
  if (desktop) {
    UseWidgetMessages();
    KeepWindowsOnScreen();
  }
  Library::InitSettings(SettingsStore::Variant::Server);

  ServerWindow* window = nullptr;
  TickPlayer tick(frmMain::TickFile(), desktop);

  frmMain::Hooks hooks;
  hooks.makeLinks = MakeLinksFactory(desktop);
  hooks.tick = [&tick] { tick.Play(); };
  hooks.quit = [](int code) { QCoreApplication::exit(code); };
  if (desktop) {
    hooks.caption = [&window](const QString& text) {
      if (window) window->SetCaption(text);
    };
    // A unit that is not recognised is reported without holding the intake.
    hooks.notice = [&window](const QString& text) {
      // One box, shown without waiting; a later message replaces the text of one still open.
      static QPointer<QMessageBox> box;
      if (!box) {
        box =
            new QMessageBox(QMessageBox::NoIcon, QStringLiteral("wandorel_server"), QString(), QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
      }
      box->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      box->show();
    };
  }
  frmMain core(hooks);
  // Installed before start-up, so a signal during it ends the program as soon as the loop runs;
  // a start-up error box that waits for an answer is closed, its message goes to standard error.
  OnShutdownSignal([desktop] {
    if (desktop) EndUnattended();
    QCoreApplication::quit();
  });

  std::unique_ptr<ServerWindow> windowOwner;
  if (desktop) {
    windowOwner = std::make_unique<ServerWindow>(core);
    window = windowOwner.get();
    window->show();
  }
  if (!core.Form__Load()) return 1;
  if (window) {
    window->AttachBasePage(core.Links()->BasePageView());
    window->ShowTray();
    QObject::connect(window, &ServerWindow::ExitRequested, app.get(), [] { QCoreApplication::quit(); });
  }
  // Only now has the start succeeded: a server on its start-up error box is alive but not started.
  NotifyServiceManager("READY=1");

  const int code = app->exec();
  core.Form_Unload();
  return code;
}
