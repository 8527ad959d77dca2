#pragma once
#include "frm_main.h"

// The one place where the program's links (display link, relay link, mail queue, base page)
// are made; without the links library the server runs with the null seams. On a desktop with
// the web engine the base page is shown in a web view (the window takes it); headless, a small
// HTTP client stands in.
frmMain::LinksFactory MakeLinksFactory(bool desktop);
