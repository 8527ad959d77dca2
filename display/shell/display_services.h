#pragma once
// What the display takes from its surroundings, injected so tests replace each of them: the
// clock, the desktop's work area, the program folder, how popup menus and web addresses are
// shown, and the map browser. main() fills them for the real desktop; a test fixture fills
// them with fakes.
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class AlertPlayer;

class QMenu;
class QWidget;
class PageBrowser;

// The map browser WB: one object seen as a widget (placement) and as a page browser (fields,
// messages).
struct BrowserParts {
  QWidget* widget = nullptr;
  PageBrowser* browser = nullptr;
};

struct DisplayServices {
  std::function<QDateTime()> nowUtc;                          // the clock, in UTC
  std::function<QRect()> workArea;                            // the desktop's work area, in pixels
  std::function<QRect()> desktopArea;                         // every screen's work area together (the virtual desktop)
  QString programFolder;                                      // blank_blue.html, Alerts/, ServiceName/
  std::function<void(QMenu& menu, QPoint global)> showPopup;  // returns when the menu has closed
  std::function<bool(const QUrl& url)> openUrl;               // false when no program took the address
  std::function<BrowserParts(QWidget* parent)> makeBrowser;
  std::function<std::shared_ptr<AlertPlayer>()> makeAlertPlayer;  // MMC
  // The bias in force (UTC = local + bias, minutes), or nothing when the system's time zone
  // cannot be read.
  std::function<std::optional<int>()> timeZoneBias;
  // Shows window modally; returns when it has closed.
  std::function<void(QWidget& window)> showModal;
  // Ends the program once the main window has closed.
  std::function<void()> quit;
};

// The services in force; main() and the test fixture replace them.
DisplayServices& Services();
// The real desktop's services (the web engine's browser, QMenu::exec, QDesktopServices).
DisplayServices DesktopServices();
