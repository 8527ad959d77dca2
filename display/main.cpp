// wandorel: the display. Finds the data server through the relay, fetches a time range of the
// enabled units' data points and draws them on the map page and the timeline.
//
// Test hook: with WANDOREL_SCREENSHOT=<file.png> in the environment the program saves its window
// as a PNG once the map page has loaded (and WANDOREL_SCREENSHOT_DELAY_MS later, when set, so
// the tracks can arrive first), and ends (exit code 0 when saved).

#include <QApplication>
#include <QTimer>
#include <QWebEngineProfile>

#include "library.h"
#include "map/scheme/tile_scheme.h"
#include "settings_store.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "screen_fit.h"
#include "shell/shutdown_on_signal.h"
#include "web_compositing.h"
#include "widget_input_box.h"
#include "widget_message_sink.h"

int main(int argc, char* argv[]) {
  TileScheme::Register();  // before the application object, as the web engine requires
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("wandorel"));
  QApplication::setQuitOnLastWindowClosed(false);
  UseSoftwareCompositingWithoutGpu();  // before the web engine starts
  TileScheme::Install(QWebEngineProfile::defaultProfile());
  if (OnRealDesktop()) {
    UseWidgetMessages();
    UseWidgetInputBoxes();
  }
  KeepWindowsOnScreen();
  Library::InitSettings(SettingsStore::Variant::Display);
  Services() = DesktopServices();

  int status = 0;
  {
    formMain form;
    // A fatal error ends here, not in exit handlers that would destroy windows after the
    // application object.
    Library::SetFatalExitHook([&form](int exitCode) { form.EndAfterFatalError(exitCode); });
    if (!form.Form_Initialize()) return form.FailedToStart() ? 1 : 0;
    CloseOnShutdownSignal(form);
    const QString screenshot = qEnvironmentVariable("WANDOREL_SCREENSHOT");
    if (!screenshot.isEmpty()) {
      const int delayMs = qEnvironmentVariableIntValue("WANDOREL_SCREENSHOT_DELAY_MS");
      form.onStartupFinished = [&form, screenshot, delayMs] {
        QTimer::singleShot(delayMs, &form, [&form, screenshot] {
          const bool saved = form.grab().save(screenshot, "PNG");
          form.UnloadMain();
          QCoreApplication::exit(saved ? 0 : 1);
        });
      };
    }
    // Loaded from the event loop, so that a failed start-up can close the window and end.
    QTimer::singleShot(0, &form, [&form] { form.Form_Load(); });
    status = app.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (form.FailedToStart()) status = 1;
    Library::SetFatalExitHook(nullptr);
  }
  return status;
}
