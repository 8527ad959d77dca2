#include "links_setup.h"

#ifdef WANDOREL_HAVE_SERVER_LINKS
#include "server_links.h"
#endif

frmMain::LinksFactory MakeLinksFactory() {
#ifdef WANDOREL_HAVE_SERVER_LINKS
  return [](const LinkContext& context) { return CreateServerLinks(context); };
#else
  return nullptr;
#endif
}
