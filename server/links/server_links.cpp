/*
 * Creates the display, mail, page and relay links from one set of settings and ties their lifetime
 * to this object. The constructor makes all but the relay, which StartRelay adds; ListenDisplay
 * opens the display ports once PortBase is known. Caption changes of the display and relay links
 * are passed on through one signal.
 */
#include "server_links.h"

#include "run_error.h"
#include "settings_store.h"
#include "site_address.h"

namespace {

void LogLine(LogWriter& log, const QString& text) {
  QString line = text;
  log.WriteToLog(line);
}

}  // namespace

// A value that cannot be used is logged and its default stays, so start-up goes on. The relay port
// sets both the remote and the local port.
WandorelServerLinks::Settings WandorelServerLinks::ReadSettings(LogWriter& log) {
  Settings s;
  const QString site = Library::GetStartup(QStringLiteral("Web Site"), s.webSite);
  if (SiteAddress::Parse(site))
    s.webSite = site;
  else
    LogLine(log, QStringLiteral("Setting \"Web Site\" not usable: \"%1\"").arg(site));
  s.relayHost = Library::GetStartup(QStringLiteral("Relay Host"), s.relayHost);
  const QString port = Library::GetStartup(QStringLiteral("Relay Port"), QString::number(s.relayPort));
  bool ok = false;
  const uint value = port.toUInt(&ok);
  if (ok && value > 0 && value <= 65535)
    s.relayPort = s.relayLocalPort = static_cast<quint16>(value);
  else
    LogLine(log, QStringLiteral("Setting \"Relay Port\" not usable: \"%1\"").arg(port));
  return s;
}

WandorelServerLinks::WandorelServerLinks(const LinkContext& context, Settings settings, const BrowserMaker& makeBrowser)
    : QObject(context.parent), context_(context), settings_(std::move(settings)) {
  const Module1& m = context.module1;
  // Settings can also reach the constructor without ReadSettings, so an address that does not
  // parse falls back here too.
  const SiteAddress site =
      SiteAddress::Parse(settings_.webSite).value_or(SiteAddress{"127.0.0.1", 18780, "127.0.0.1:18780"});

  display_ = new DisplayLink(m.DataFolder, m.Keys, context.log, this);
  mail_ = new MailQueue(MailQueue::Config{site.host, site.port, site.text}, this);
  const ::BasePage::Config pageConfig{site.text};
  const ShownBrowser shown = makeBrowser
                                 ? makeBrowser(QStringLiteral("http://") + pageConfig.site + QStringLiteral("/dummy/"))
                                 : ShownBrowser{};
  browser_ = shown.browser;
  view_ = shown.view;
  // Covers both a missing makeBrowser and one that returned no browser. page_ takes the browser
  // and the mail queue by reference, so both must exist before it is made.
  if (!browser_) browser_ = new HttpPageBrowser(5000, this);
  page_ = new ::BasePage(
      pageConfig, *browser_, *mail_, [&m] { return m.AlertAddress; }, context.log, this);
  connect(display_, &DisplayLink::CaptionChanged, this, &WandorelServerLinks::CaptionChanged);
}

WandorelServerLinks::~WandorelServerLinks() {
  // A view with a parent is left to that parent; deleting it here as well would free it twice.
  if (view_ && !view_->parent()) delete view_.data();  // no window took it
}

void WandorelServerLinks::StartRelay() {
  // A further call leaves the existing relay as it is.
  if (relay_) return;
  const Module1& m = context_.module1;
  RelayLink::Config relay;
  relay.relayHost = settings_.relayHost;
  relay.relayPort = settings_.relayPort;
  relay.localAddress = m.ListenAddress;
  relay.localPort = settings_.relayLocalPort;
  relay_ = new RelayLink(
      relay, context_.units.UnitMacList, [&m] { return m.PortBase; },
      // The alert address as the settings hold it at the moment of sending.
      [] {
        return Library::GetSettingX(Library::kApp, Library::kSection, QStringLiteral("Email/Text Address"), QString());
      },
      m.Keys, &context_.log, this);
  connect(relay_, &RelayLink::CaptionChanged, this, &WandorelServerLinks::CaptionChanged);
  relay_->Start();
}

void WandorelServerLinks::ListenDisplay() {
  const Module1& m = context_.module1;
  const int base = m.PortBase;
  // Both ports lie just below base, and the range keeps the casts from wrapping: 65536 gives 65534
  // and 65535.
  if (base < 2 || base > 65536)
    throw RunError(kErrInvalidArgument, QStringLiteral("PortBase %1 leaves no display ports").arg(base));
  // Hands over the folder and keys again as they stand now, before the first request can arrive.
  display_->SetDataSource(m.DataFolder, m.Keys);
  display_->Listen(m.ListenAddress, static_cast<quint16>(base - 2), static_cast<quint16>(base - 1));
}

void WandorelServerLinks::Close() {
  // The relay is null until StartRelay has run, while the display exists from construction on.
  if (relay_) relay_->Close();
  display_->Close();
}

std::unique_ptr<ServerLinks> CreateServerLinks(const LinkContext& context,
                                               const WandorelServerLinks::BrowserMaker& makeBrowser) {
  return std::make_unique<WandorelServerLinks>(context, WandorelServerLinks::ReadSettings(context.log), makeBrowser);
}
