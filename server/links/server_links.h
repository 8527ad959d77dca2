#pragma once
// The data server's links as one object for start-up: display link, relay link, alert mail
// queue and base page, configured from the settings "Web Site", "Relay Host" and "Relay Port".
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "base_page.h"
#include "display_link.h"
#include "http_page_browser.h"
#include "mail_queue.h"
#include "record_sinks.h"
#include "relay_link.h"

// Made at start-up step 5, before the folders, keys, units and PortBase are known: each part
// takes what it needs from the context when its own step comes (or at each use).
class WandorelServerLinks : public QObject, public ServerLinks {
  Q_OBJECT
 public:
  struct Settings {
    QString webSite = QStringLiteral("127.0.0.1:18780");
    QString relayHost = QStringLiteral("127.0.0.2");
    quint16 relayPort = 2435;
    quint16 relayLocalPort = 2435;  // the relay socket's own port: the relay port
  };
  // Reads "Web Site", "Relay Host" and "Relay Port" (a bad value keeps the default, logged).
  static Settings ReadSettings(LogWriter& log);

  // The base page's browser on a desktop: a browser that also is the widget showing the page,
  // made for the site's page-message prefix ("http://<site>/dummy/"). The links keep it until
  // a window takes the widget. Without one, a headless HTTP client stands in.
  struct ShownBrowser {
    PageBrowser* browser = nullptr;
    QWidget* view = nullptr;
  };
  using BrowserMaker = std::function<ShownBrowser(const QString& messagePrefix)>;

  WandorelServerLinks(const LinkContext& context, Settings settings, const BrowserMaker& makeBrowser = {});
  ~WandorelServerLinks() override;

  LiveForwardSink& Live() override { return *display_; }
  AlertMailSink& Mail() override { return *mail_; }
  BasePageSink& BasePage() override { return *page_; }
  void OpenBasePage() override { page_->Open(); }
  void StartRelay() override;
  void ListenDisplay() override;
  void Close() override;
  QWidget* BasePageView() override { return view_; }

  DisplayLink& Display() { return *display_; }
  RelayLink* Relay() { return relay_; }  // after StartRelay

 signals:
  void CaptionChanged(const QString& caption);  // the window caption texts of the links

 private:
  const LinkContext context_;
  Settings settings_;
  DisplayLink* display_;
  MailQueue* mail_;
  PageBrowser* browser_;
  QPointer<QWidget> view_;
  ::BasePage* page_;
  RelayLink* relay_ = nullptr;
};

std::unique_ptr<ServerLinks> CreateServerLinks(const LinkContext& context,
                                               const WandorelServerLinks::BrowserMaker& makeBrowser = {});
