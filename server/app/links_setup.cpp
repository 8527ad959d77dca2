/*
 * Returns a factory for the server's links, or null when built without the links library; on a
 * desktop with the web engine it also hands over a maker of web views.
 */
#include "links_setup.h"

#ifdef WANDOREL_HAVE_SERVER_LINKS
#include "server_links.h"
#endif
#ifdef WANDOREL_HAVE_WEB_VIEW
#include "web_page_browser.h"
#endif

frmMain::LinksFactory MakeLinksFactory(bool desktop) {
#ifdef WANDOREL_HAVE_SERVER_LINKS
  WandorelServerLinks::BrowserMaker makeBrowser;
#ifdef WANDOREL_HAVE_WEB_VIEW
  if (desktop)
    makeBrowser = [](const QString& messagePrefix) {
      auto* view = new WebPageBrowser();
      view->SetMessagePrefix(messagePrefix);
      return WandorelServerLinks::ShownBrowser{view, view};
    };
#else
  Q_UNUSED(desktop);
#endif
  // The maker is captured by value because the factory outlives this call.
  return [makeBrowser](const LinkContext& context) { return CreateServerLinks(context, makeBrowser); };
#else
  Q_UNUSED(desktop);
  return nullptr;
#endif
}
