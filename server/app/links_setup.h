#pragma once
#include "frm_main.h"

// The one place where the program's links (display link, relay link, mail queue, base page)
// are made; without the links library the server runs with the null seams.
frmMain::LinksFactory MakeLinksFactory();
