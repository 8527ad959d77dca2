// Demo mode: the switch saves the new mode and restarts the display in it.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "message_sink.h"
#include "settings_store.h"
#include "shell/demo/demo_restart.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/instance_guard.h"
#include "shell/module1.h"

int LaunchDetached(const QString& program, const QString& folder) {
  const QFileInfo info(program);
  if (!info.exists()) return 2;
  if (!info.isExecutable()) return 5;
  return QProcess::startDetached(program, {}, folder) ? 33 : 1;
}

QString LaunchErrorText(int result) {
  switch (result) {
    case 0:
      return "The operating system is out of memory or resources.";
    case 2:
      return "The specified file was not found.";
    case 3:
      return "The specified path was not found.";
    case 5:
      return "The operating system denied access to the specified file.";
    case 8:
      return "There was not enough memory to complete the operation.";
    case 11:
      return QString::fromUtf8("The .exe file is invalid (non-Win32® .exe or error in .exe image).");
    case 26:
      return "A sharing violation occurred.";
    case 27:
      return "The file name association is incomplete or invalid.";
    case 28:
      return "The DDE transaction could not be completed because the request timed out.";
    case 29:
      return "The DDE transaction failed.";
    case 30:
      return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31:
      return "There is no application associated with the given file name extension.";
    case 32:
      return "The specified dynamic-link library was not found.";
    default:
      return "An undefined error occurred.";
  }
}

namespace {

// The guard this copy gave up for the new copy, kept to be taken back if that copy cannot start.
std::shared_ptr<InstanceGuard>& ReleasedGuard() {
  static std::shared_ptr<InstanceGuard> guard;
  return guard;
}

DemoRestart DesktopDemoRestart() {
  DemoRestart hooks;
  hooks.launch = LaunchDetached;
  hooks.releaseGuard = [] {
    if (!Module1::MutexHandle) return;
    Module1::MutexHandle->Release();  // also stops the bring-to-front server
    ReleasedGuard() = std::move(Module1::MutexHandle);
    Module1::MutexHandle.reset();
  };
  hooks.retakeGuard = [] {
    auto guard = std::move(ReleasedGuard());
    if (guard && guard->Acquire() == InstanceGuard::Result::Acquired) Module1::MutexHandle = std::move(guard);
  };
  hooks.unload = [] {
    if (formMain* form = MainForm()) form->UnloadMain();
  };
  return hooks;
}

}  // namespace

DemoRestart& DemoRestartHooks() {
  static DemoRestart hooks = DesktopDemoRestart();
  return hooks;
}

namespace {

// Runs work from the event loop once no popup menu is open any more.
void AfterPopups(QObject* context, std::function<void()> work) {
  QTimer::singleShot(0, context, [context, work = std::move(work)]() mutable {
    if (QApplication::activePopupWidget())
      AfterPopups(context, std::move(work));
    else
      work();
  });
}

void SetDemoMode(bool on) {
  Module1::DemoMode = on;
  Mnu().mnuOptionsDemoMode.SetChecked(on);
  Library::SaveStartup(QStringLiteral("Demo Mode"), on ? QStringLiteral("True") : QStringLiteral("False"));
}

}  // namespace

void formMain::mnuOptionsDemoMode_Click() {
  const QString question =
      QStringLiteral("Do you want to ") + (Module1::DemoMode ? "exit" : "enter") +
      " Demo Mode?\r\nIf you do, then Wandorel Display will\r\n   exit and restart in the new mode.";
  if (ShowMessage(question, QStringLiteral("wandorel"), MsgButtons::OkCancel) != MsgAnswer::Ok) return;
  const bool before = Mnu().mnuOptionsDemoMode.Checked();
  DemoRestart& hooks = DemoRestartHooks();
  if (hooks.releaseGuard) hooks.releaseGuard();
  SetDemoMode(!before);
  const int result = hooks.launch ? hooks.launch(QCoreApplication::applicationFilePath(), Services().programFolder) : 0;
  if (result > 32) {
    // Not from inside the menu's own event: the popup menu's exec must return first.
    if (hooks.unload) AfterPopups(this, hooks.unload);
    return;
  }
  // The new copy did not start: this copy goes on in the old mode, holding the guard again.
  SetDemoMode(before);
  if (hooks.retakeGuard) hooks.retakeGuard();
  ShowMessage("Error: " + LaunchErrorText(result), QStringLiteral("Run"), MsgButtons::Ok, MsgIcon::Critical);
}
