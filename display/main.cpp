// wandorel: the display. Finds the data server through the relay, fetches a time range of the
// enabled units' data points and draws them on the map page and the timeline.
//
// Test hook: with WANDOREL_SCREENSHOT=<file.png> in the environment the program saves its window
// as a PNG once the map page has loaded, and ends (exit code 0 when saved).
#include <QApplication>
#include <QTimer>
#include <QWebEngineProfile>

#include "map/scheme/tile_scheme.h"
#include "settings_store.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "widget_input_box.h"
#include "widget_message_sink.h"

int main(int argc, char* argv[]) {
  TileScheme::Register();  // before the application object, as the web engine requires
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("wandorel"));
  TileScheme::Install(QWebEngineProfile::defaultProfile());
  if (OnRealDesktop()) {
    UseWidgetMessages();
    UseWidgetInputBoxes();
  }
  Library::InitSettings(SettingsStore::Variant::Display);
  Services() = DesktopServices();

  formMain form;
  QTimer::singleShot(0, &form, [&form] { form.Form_Load(); });
  return app.exec();
}
