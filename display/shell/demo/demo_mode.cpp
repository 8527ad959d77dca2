// Demo mode: the switch saves the new mode and restarts the display in it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>

#include "message_sink.h"
#include "settings_store.h"
#include "shell/demo/demo_restart.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/instance_guard.h"
#include "shell/module1.h"

namespace {

// Closes every descriptor from `from` on but `keep`; async-signal-safe.
void CloseDescriptorsFrom(int from, int keep) {
  const bool below = keep <= from || close_range(unsigned(from), unsigned(keep - 1), 0) == 0;
  if (below && close_range(unsigned(std::max(from, keep + 1)), ~0U, 0) == 0) return;
  rlimit limit{};
  const int last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? int(limit.rlim_cur) : 65536;
  for (int fd = from; fd < last; ++fd)
    if (fd != keep) close(fd);
}

}  // namespace

// The new copy is not this copy's child (a second fork hands it to the system), but it stays in
// this copy's session and process group: what ends the run that started this copy, a signal to
// its group, ends the new copy too. It inherits no descriptor beyond the standard three: a socket
// of this copy's web engine kept open in it would keep that engine's helpers alive until it ends.
int LaunchDetached(const QString& program, const QString& folder) {
  const QFileInfo info(program);
  if (!info.exists()) return 2;
  if (!info.isExecutable()) return 5;
  const QByteArray path = QFile::encodeName(program);
  const QByteArray dir = QFile::encodeName(folder);
  char* argv[] = {const_cast<char*>(path.constData()), nullptr};
  int report[2];  // the start's errno, or end of file once the program runs
  if (pipe2(report, O_CLOEXEC) != 0) return 0;
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    const pid_t copy = fork();
    if (copy != 0) {
      if (copy < 0) {
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
      }
      _exit(0);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, nullptr);
    CloseDescriptorsFrom(3, report[1]);
    if (dir.isEmpty() || chdir(dir.constData()) == 0) execve(path.constData(), argv, environ);
    const int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  if (child < 0) {
    error = errno;
  } else {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got != sizeof error) error = 0;
  }
  close(report[0]);
  switch (error) {
    case 0:
      return 33;
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
      return 8;
    case ENOEXEC:
      return 11;
    default:
      return 0;
  }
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
