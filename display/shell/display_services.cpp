/*
 * Fills the set of callbacks through which the display reaches the real desktop, and holds the set
 * in force. Services() builds that set on its first call and then hands out a reference to the
 * same object, so assigning to it changes what later callers get. The screen callbacks ask afresh
 * on each call and fall back to 1024 by 768 pixels when there is no primary screen.
 */
#include "shell/display_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimeZone>

#include "shell/alert_player.h"
#include "shell/alerts/timed_alert_player.h"
#include "time_zone.h"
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
  s.desktopArea = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableVirtualGeometry() : QRect(0, 0, 1024, 768);
  };
  // Read once while the set is filled, unlike the callbacks: a set built before the application
  // object exists keeps an empty folder.
  s.programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  s.showPopup = [](QMenu& menu, QPoint global) { menu.exec(global); };
  s.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  s.makeBrowser = [](QWidget* parent) {
    auto* view = new WebPageBrowser(parent);
    return BrowserParts{view, view};
  };
  s.makeAlertPlayer = [] { return MakeAlertPlayer(); };  // the sound device, or silence with the same timing
  // The clock is taken from Services(), not from s, so a replaced clock also decides which bias
  // applies. The lookup must stay inside the callback, since calling Services() while its static
  // is still being built would re-enter that initialisation.
  s.timeZoneBias = []() -> std::optional<int> {
    if (!QTimeZone::systemTimeZone().isValid()) return std::nullopt;
    return ReadTimeZoneBias(Services().nowUtc()).TotalBias();
  };
  s.showModal = [](QWidget& window) {
    // The window may be deleted while the loop runs; the guarded pointer then turns null, which
    // ends the wait and skips the last step.
    QPointer<QWidget> shown(&window);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QEventLoop loop;
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (shown && shown->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (shown) shown->setWindowModality(Qt::NonModal);
  };
  s.quit = [] { QCoreApplication::quit(); };
  return s;
}
