// wandorel_loggraphic: draws, for every unit, which report packets the data server received.
//
// Test hook: with WANDOREL_SCREENSHOT=<file.png> in the environment the program saves its window
// as a PNG once the first drawing of all columns is done, and ends (exit code 0 when saved).
#include <QApplication>
#include <QTimer>

#include "form1.h"
#include "screen_fit.h"
#include "settings_store.h"
#include "widget_message_sink.h"

namespace {
int SaveScreenshot(QWidget& window, const QString& path) { return window.grab().save(path, "PNG") ? 0 : 1; }
}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("wandorel_loggraphic"));
  if (OnRealDesktop()) UseWidgetMessages();
  KeepWindowsOnScreen();
  Library::InitSettings(SettingsStore::Variant::Display);

  Form1 form;
  const QString screenshot = qEnvironmentVariable("WANDOREL_SCREENSHOT");
  // Loaded from the event loop, so that a window closed during the first drawing ends the program.
  QTimer::singleShot(0, &form, [&form, screenshot] {
    form.Form_Load();
    if (!screenshot.isEmpty()) QCoreApplication::exit(SaveScreenshot(form, screenshot));
  });
  return app.exec();
}
