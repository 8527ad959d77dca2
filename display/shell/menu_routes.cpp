/*
 * Pairs the name of each menu item with a call on the main form, in a constant table that is
 * handed out as a read-only span. Two macros build nearly all the rows from a single name, so the
 * text and the method called cannot drift apart. The lambdas capture nothing, which lets them be
 * stored as plain function pointers.
 */
#include "shell/menu_routes.h"

#include <array>

#include "shell/form_main.h"

namespace {

// ROUTE(mnuExit) gives the text "mnuExit" and a call of f.mnuExit_Click(); the Index is dropped. A
// name without such a member on formMain does not compile.
#define ROUTE(name)                                    \
  {                                                    \
#name, [](formMain & f, int) { f.name##_Click(); } \
  }
// As ROUTE, but hands the Index on: item 3 of mnuAlertsStaleArray ends in
// f.mnuAlertsStaleArray_Click(3).
#define ROUTE_INDEX(name)                                         \
  {                                                               \
#name, [](formMain & f, int index) { f.name##_Click(index); } \
  }

// The size must follow the number of rows. Too many rows fail to compile, but too few would leave
// entries at the end with a null name and a null call.
constexpr std::array<MenuRoute, 51> kRoutes{{
    ROUTE(mnuPopupZoneFinish),
    ROUTE(mnuPopupZoneCancel),
    ROUTE(mnuPopupZoneDeleteVertex),
    ROUTE(mnuPopupBeenHere),
    ROUTE(mnuPopupDsplyDataPoints),
    ROUTE(mnuPopupDsplyMaxSpeed),
    ROUTE(mnuPopupStreetView),
    ROUTE(mnuPopupPanorama),
    ROUTE(mnuViewReload),
    ROUTE(mnuViewFit),
    ROUTE_INDEX(mnuViewFitToMU_Array),
    ROUTE_INDEX(mnuViewMapTypeArray),
    ROUTE(mnuViewMapData),
    ROUTE(mnuViewTrackingData),
    ROUTE(mnuViewZones),
    ROUTE(mnuViewTimeline),
    ROUTE_INDEX(mnuOptionsAlertEnabledArray),
    ROUTE_INDEX(mnuOptionsAlertSoundArray),
    ROUTE(mnuOptionsAlertTest),
    ROUTE(mnuOptionsDataServerInstall),
    ROUTE(mnuOptionsDataServerStart),
    ROUTE(mnuOptionsDataServerStop),
    ROUTE(mnuOptionsDataServerUninstall),
    ROUTE_INDEX(mnuoptionsOnStartupLoadArray),
    ROUTE_INDEX(mnuOptionsOnUpdateArray),
    ROUTE_INDEX(mnuOptionsContactPointsArray),
    {"mnuOptionsHotSpotsArray", [](formMain& f, int) { f.mnuOptionsHotSpotsEdit_Click(); }},
    ROUTE(mnuOptionsHotSpotsEdit),
    ROUTE(mnuOptionsHotSpotsChange),
    {"mnuOptionsSecureHotSpotsArray", [](formMain& f, int) { f.mnuOptionsSecureHotSpotsEdit_Click(); }},
    ROUTE(mnuOptionsSecureHotSpotsEdit),
    ROUTE_INDEX(mnuOptionsUOM_Array),
    ROUTE(mnuOptionsPortBase),
    ROUTE_INDEX(mnuOptionsMUArray),
    ROUTE(mnuOptionsMUEdit),
    ROUTE(mnuOptionsDemoMode),
    ROUTE(mnuZonesAdd),
    ROUTE(mnuZonesDeleteAllZones),
    ROUTE(mnuZonesChange),
    ROUTE_INDEX(mnuAlertsTextMeProviderArray),
    ROUTE(mnuAlertsTextMePhone),
    ROUTE(mnuAlertsEmailMe),
    ROUTE_INDEX(mnuAlertsStaleArray),
    ROUTE(mnuAlertsNOW),
    ROUTE(mnuAlertsNOW_Clr),
    ROUTE(mnuAlertsNOW_Set),
    ROUTE_INDEX(mnuAlertsNOW_Array),
    ROUTE(mnuHelpHelp),
    ROUTE(mnuHelpFAQs),
    ROUTE(mnuHelpAbout),
    ROUTE(mnuExit),
}};

#undef ROUTE
#undef ROUTE_INDEX

}  // namespace

// The table has static storage, so the span and the names in it stay valid for the whole run.
std::span<const MenuRoute> MenuRoutes() { return kRoutes; }
