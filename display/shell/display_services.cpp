#include "shell/display_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "web_page_browser.h"

DisplayServices& Services() {
  static DisplayServices services = DesktopServices();
  return services;
}

DisplayServices DesktopServices() {
  DisplayServices s;
  s.nowUtc = [] { return QDateTime::currentDateTimeUtc(); };
  s.workArea = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  };
  s.programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  s.showPopup = [](QMenu& menu, QPoint global) { menu.exec(global); };
  s.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  s.makeBrowser = [](QWidget* parent) {
    auto* view = new WebPageBrowser(parent);
    return BrowserParts{view, view};
  };
  return s;
}
