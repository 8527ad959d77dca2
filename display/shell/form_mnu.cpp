/*
 * Builds the display's whole menu tree in code and connects its clicks to the main form.
 * Construction runs in two passes: the first names, captions and places the item members and
 * records each under its name, and the second looks those names up to attach click handlers. The
 * two name maps are the shared state: they hold plain pointers to members, so they are good for as
 * long as the form lives. The form is obtained through its default instance, which also runs the
 * load step that hides the zone-editing entries.
 */
#include "shell/form_mnu.h"

#include <QMenu>

#include "shell/carriers.h"
#include "shell/event_boundary.h"
#include "shell/form_main.h"
#include "shell/menu_routes.h"

namespace {

// Design-time values of one element of an indexed set. A row may stop after the caption, as in {0,
// "Miles"}, which leaves the tag empty and the item unticked.
struct ArrayItem {
  // The key later passed to Load and to the click handler. Sets need not start at 0: the map types
  // run from 1 to 4.
  int index;
  const char* caption;
  const char* tag = "";
  bool checked = false;
};

}  // namespace

formMnu::formMnu() {
  // The tree must come first, because ConnectRoutes finds its targets in the maps that BuildTree
  // fills. With empty maps it would attach no handler and report nothing.
  BuildTree();
  ConnectRoutes();
}

formMnu::~formMnu() = default;

// A miss leaves the map untouched, since value() does not insert as operator[] would. Elements of
// an indexed set are not registered here; they are reached through Array and their index.
MenuItem* formMnu::Item(const QString& name) { return items_.value(name, nullptr); }
MenuItemArray* formMnu::Array(const QString& name) { return arrays_.value(name, nullptr); }

// Runs after the constructor, from the factory in formMnuInstance. It changes visibility only, so
// the four entries keep their places at the top of the popup and can be shown again by a single
// call each.
void formMnu::Form_Load() {
  mnuPopupZoneCancel.SetVisible(false);
  mnuPopupZoneDeleteVertex.SetVisible(false);
  mnuPopupZoneFinish.SetVisible(false);
  mnuPopupZoneSeparator.SetVisible(false);
}

void formMnu::BuildTree() {
  // The root is registered by hand because it sits in no parent menu and so never passes through
  // add. Its name is already set where the member is declared.
  items_.insert(QStringLiteral("mnuMain"), &mnuMain);
  // Names, captions, registers and appends one item. The name has to be set before the insert,
  // since the map key is read back from the item. Actions are appended, so the order of the calls
  // below is the order on screen. The returned reference lets a caller chain a setting such as
  // SetChecked.
  const auto add = [this](QMenu* menu, MenuItem& item, const char* name, const QString& caption) -> MenuItem& {
    item.SetName(QString::fromLatin1(name));
    item.SetCaption(caption);
    items_.insert(item.Name(), &item);
    menu->addAction(item.Action());
    return item;
  };
  // Does what add does, then returns the item's own submenu, so that the result can serve as the
  // parent menu of the calls that follow.
  const auto sub = [&](QMenu* menu, MenuItem& item, const char* name, const QString& caption) -> QMenu* {
    add(menu, item, name, caption);
    return item.SubMenu();
  };
  // Registers an indexed set, places it in its menu and loads its designed elements. The set's
  // name comes from its declaration in the class, so unlike add it takes none. An empty design is
  // allowed: the set is then registered and placed, and its elements can be loaded afterwards.
  const auto set = [this](QMenu* menu, MenuItemArray& array, std::initializer_list<ArrayItem> design) {
    arrays_.insert(array.Name(), &array);
    array.PlaceIn(menu);
    for (const ArrayItem& d : design) {
      MenuItem& item = array.Load(d.index);
      item.SetCaption(QString::fromUtf8(d.caption));
      item.SetTag(QString::fromUtf8(d.tag));
      item.SetChecked(d.checked);
      // Each designed element starts enabled and visible. An exception, such as a placeholder that
      // starts hidden, must therefore be made after the call to set, or it would be undone here.
      item.SetEnabled(true);
      item.SetVisible(true);
    }
  };

  QMenu* root = mnuMain.SubMenu();
  add(root, mnuPopupZoneFinish, "mnuPopupZoneFinish", QStringLiteral("Finish Editing Zone"));
  add(root, mnuPopupZoneCancel, "mnuPopupZoneCancel", QStringLiteral("Cancel Editing Zone"));
  add(root, mnuPopupZoneDeleteVertex, "mnuPopupZoneDeleteVertex", QStringLiteral("Delete This Vertex"));
  add(root, mnuPopupZoneSeparator, "mnuPopupZoneSeparator", QStringLiteral("-"));
  add(root, mnuPopupBeenHere, "mnuPopupBeenHere", QStringLiteral("&Been Here?"));
  add(root, mnuPopupDsplyDataPoints, "mnuPopupDsplyDataPoints", QStringLiteral("Display Nearby DataPoints List"));
  add(root, mnuPopupDsplyMaxSpeed, "mnuPopupDsplyMaxSpeed", QStringLiteral("Display Max Speed Points List"));
  add(root, mnuPopupStreetView, "mnuPopupStreetView", QStringLiteral("Show StreetView Map Overlay"));
  add(root, mnuPopupPanorama, "mnuPopupPanorama", QStringLiteral("Show StreetView Panorama"));

  // View
  QMenu* view = sub(root, mnuView, "mnuView", QStringLiteral("&View"));
  add(view, mnuViewReload, "mnuViewReload", QStringLiteral("&Reload"));
  add(view, mnuViewFit, "mnuViewFit", QStringLiteral("&Fit"));
  QMenu* fitTo = sub(view, mnuViewFitToMU, "mnuViewFitToMU", QStringLiteral("Fit To &Single Mobile Unit"));
  set(fitTo, mnuViewFitToMU_Array, {{0, "(Array)"}});
  // No map type is ticked at this point. The tags hold the plain type names without the ampersand
  // of the caption.
  QMenu* mapType = sub(view, mnuViewSetMapType, "mnuViewSetMapType", QStringLiteral("&Set Map Type"));
  set(mapType, mnuViewMapTypeArray,
      {{1, "&Map View", "Map"},
       {2, "&Satellite View", "Satellite"},
       {3, "&Hybrid View", "Hybrid"},
       {4, "&Terrain View", "Terrain"}});
  add(view, mnuViewSeparator, "mnuViewSeparator", QStringLiteral("-"));
  add(view, mnuViewMapData, "mnuViewMapData", QStringLiteral("&Map Data")).SetChecked(true);
  // The entry shows its tick but starts disabled, so it cannot be clicked until other code enables
  // it.
  mnuViewMapData.SetEnabled(false);
  mnuViewMapData.SetShortcutLabel(QStringLiteral("Ctrl+M"));
  add(view, mnuViewTrackingData, "mnuViewTrackingData", QStringLiteral("&Tracking Data")).SetChecked(true);
  mnuViewTrackingData.SetShortcutLabel(QStringLiteral("Ctrl+T"));
  add(view, mnuViewZones, "mnuViewZones", QStringLiteral("&Alert Zones")).SetChecked(true);
  mnuViewZones.SetShortcutLabel(QStringLiteral("Ctrl+A"));
  add(view, mnuViewTimeline, "mnuViewTimeline", QStringLiteral("Time&line")).SetChecked(true);
  mnuViewTimeline.SetShortcutLabel(QStringLiteral("Ctrl+L"));

  // Options
  QMenu* options = sub(root, mnuOptions, "mnuOptions", QStringLiteral("&Options"));
  QMenu* access = sub(options, mnuOptionsAccessPoints, "mnuOptionsAccessPoints", QStringLiteral("&Access Points"));
  // Hiding the parent entry keeps the branch out of the menu, while its child is still built and
  // registered so that lookups and routes by name find it.
  mnuOptionsAccessPoints.SetVisible(false);
  mnuOptionsAccessPoints.SetEnabled(false);
  // Despite its name this is a single item, not an indexed set. It is found through Item, and a
  // click on it is forwarded with index 0.
  add(access, mnuOptionsAccessPointsArray, "mnuOptionsAccessPointsArray", QStringLiteral("1"));
  // Two independent choices share this menu: the alert mode, with Once ticked, and the sound, with
  // Chord ticked. Their indexes overlap at 1 and 2, but they are separate sets, so moving the tick
  // in one with CheckMenuItem leaves the other alone.
  QMenu* alert = sub(options, mnuOptionsAlert, "mnuOptionsAlert", QStringLiteral("&Alert"));
  set(alert, mnuOptionsAlertEnabledArray,
      {{0, "&Disabled", "Disabled"}, {1, "&Once", "Once", true}, {2, "&Persistent", "Persistent"}});
  add(alert, mnuOptionsAlertSeparator1, "mnuOptionsAlertSeparator1", QStringLiteral("-"));
  set(alert, mnuOptionsAlertSoundArray,
      {{1, "&1 Raucous", "Raucous"},
       {2, "&2 Chord", "Chord", true},
       {3, "&3 Pop", "Pop"},
       {4, "&4 Ding", "Ding"},
       {5, "&5 Shhh...", "Shhh"},
       {6, "&6 Tick", "Tick"},
       {7, "&7 Soft Tick", "SoftTick"}});
  add(alert, mnuOptionsAlertSeparator2, "mnuOptionsAlertSeparator2", QStringLiteral("-"));
  add(alert, mnuOptionsAlertTest, "mnuOptionsAlertTest", QStringLiteral("&Test"));
  QMenu* server = sub(options, mnuOptionsDataServer, "mnuOptionsDataServer", QStringLiteral("Data Server"));
  add(server, mnuOptionsDataServerInstall, "mnuOptionsDataServerInstall", QStringLiteral("&Install"));
  add(server, mnuOptionsDataServerStart, "mnuOptionsDataServerStart", QStringLiteral("&Start"));
  add(server, mnuOptionsDataServerStop, "mnuOptionsDataServerStop", QStringLiteral("&Stop"));
  add(server, mnuOptionsDataServerUninstall, "mnuOptionsDataServerUninstall", QStringLiteral("&Uninstall"));
  add(options, mnuOptionsSeparator1, "mnuOptionsSeparator1", QStringLiteral("-"));
  QMenu* onStartup = sub(options, mnuOptionsOnStartup, "mnuOptionsOnStartup", QStringLiteral("On Startup"));
  set(onStartup, mnuoptionsOnStartupLoadArray,
      {{0, "Load Nothing"},
       {1, "Load Data Since Midnight"},
       {2, "Load Data Since 3 AM"},
       {3, "Load Last 24 Hrs Data"},
       {4, "Load Most Recent 1000 Data Points"}});
  // Must follow the set call above, which enables all five entries.
  mnuoptionsOnStartupLoadArray(4).SetEnabled(false);
  QMenu* onUpdate = sub(options, mnuOptionsOnUpdates, "mnuOptionsOnUpdates", QStringLiteral("On Updates"));
  set(onUpdate, mnuOptionsOnUpdateArray,
      {{0, "Do &Nothing"}, {1, "Auto &Fit"}, {2, "Auto &Center on Most Recent Point"}});
  QMenu* contact = sub(options, mnuOptionsContactPoints, "mnuOptionsContactPoints", QStringLiteral("Contact Points"));
  mnuOptionsContactPoints.SetVisible(false);
  set(contact, mnuOptionsContactPointsArray,
      {{0, "Display Sent/Received Points (Blue)", "", true}, {1, "Display Sent/NOT Received Points (Red)"}});
  add(options, mnuOptionsSeparator2, "mnuOptionsSeparator2", QStringLiteral("-"));
  QMenu* hotSpots = sub(options, mnuOptionsHotSpots, "mnuOptionsHotSpots", QStringLiteral("Mobile Unit HotSpots List"));
  set(hotSpots, mnuOptionsHotSpotsArray, {{0, "(No Wi-Fi HotSpots Specified)"}});
  // The placeholder element exists from the start but stays hidden, as does the separator after
  // it, so the menu opens with the edit commands alone.
  mnuOptionsHotSpotsArray(0).SetVisible(false);
  add(hotSpots, mnuOptionsMUSeparator2, "mnuOptionsMUSeparator2", QStringLiteral("-")).SetVisible(false);
  add(hotSpots, mnuOptionsHotSpotsEdit, "mnuOptionsHotSpotsEdit", QStringLiteral("&Edit List (Currently Empty)"));
  add(hotSpots, mnuOptionsHotSpotsChange, "mnuOptionsHotSpotsChange",
      QStringLiteral("Change from \"Permitted\" to \"Prohibited\" List"));
  QMenu* secure = sub(options, mnuOptionsSecureHotSpots, "mnuOptionsSecureHotSpots",
                      QStringLiteral("Mobile Unit Secure HotSpots List"));
  set(secure, mnuOptionsSecureHotSpotsArray, {{0, "(No Secure Wi-Fi HotSpots Specified)"}});
  mnuOptionsSecureHotSpotsArray(0).SetVisible(false);
  add(secure, mnuOptionsMUSeparator1, "mnuOptionsMUSeparator1", QStringLiteral("-")).SetVisible(false);
  add(secure, mnuOptionsSecureHotSpotsEdit, "mnuOptionsSecureHotSpotsEdit",
      QStringLiteral("&Edit List (Currently Empty)"));
  add(options, mnuOptionsSeparator3, "mnuOptionsSeparator3", QStringLiteral("-"));
  QMenu* uom = sub(options, mnuOptionsUOM, "mnuOptionsUOM", QStringLiteral("Unit of Measure"));
  set(uom, mnuOptionsUOM_Array, {{0, "Miles"}, {1, "Kilometers"}});
  add(options, mnuOptionsPortBase, "mnuOptionsPortBase", QStringLiteral("Local Port Range Base"));

  // Reports
  QMenu* reports = sub(root, mnuReports, "mnuReports", QStringLiteral("&Reports"));
  mnuReports.SetVisible(false);
  add(reports, mnuReportsDsplyMaxSpeed, "mnuReportsDsplyMaxSpeed",
      QStringLiteral("&Display Max Speed Points List (not yet implemented)"));
  add(reports, mnuReportsStops, "mnuReportsStops", QStringLiteral("&Stops (not yet implemented)")).SetEnabled(false);

  // Mobile Units
  QMenu* units = sub(root, mnuOptionsMU, "mnuOptionsMU", QStringLiteral("&Mobile Units"));
  set(units, mnuOptionsMUArray, {{0, "(no mobile units declared)"}});
  add(units, mnuOptionsXmtrSeparator1, "mnuOptionsXmtrSeparator1", QStringLiteral("-"));
  add(units, mnuOptionsMUEdit, "mnuOptionsMUEdit", QStringLiteral("Edit Mobile Unit List"));
  add(units, mnuOptionsDemoMode, "mnuOptionsDemoMode", QStringLiteral("&Demo Mode"));

  // Zones
  QMenu* zones = sub(root, mnuZones, "mnuZones", QStringLiteral("&Zones"));
  set(zones, mnuZonesArray, {{0, "(No Permitted Zones Defined)"}});
  add(zones, mnuZones_, "mnuZones_", QStringLiteral("-"));
  add(zones, mnuZonesAdd, "mnuZonesAdd", QStringLiteral("&Add New Zone"));
  add(zones, mnuZonesDeleteAllZones, "mnuZonesDeleteAllZones", QStringLiteral("&Delete All Zones"));
  add(zones, mnuZonesChange, "mnuZonesChange", QStringLiteral("Change Top-Level Zone(s) to Prohibited"));

  // Alert recipient
  QMenu* sendTo = sub(root, mnuAlertsSendTo, "mnuAlertsSendTo", QStringLiteral("Alerts to: (unconfigured)"));
  QMenu* textMe = sub(sendTo, mnuAlertsTextMe, "mnuAlertsTextMe", QStringLiteral("&Text Me On Alerts"));
  QMenu* provider = sub(textMe, mnuAlertsTextMeProvider, "mnuAlertsTextMeProvider", QStringLiteral("&Provider"));
  set(provider, mnuAlertsTextMeProviderArray, {});
  // Carriers take the indexes from 1 up, so kCarriers[0] becomes element 1. The fixed entries
  // below start at 97, which leaves room for 96 carriers before the indexes would collide.
  for (int i = 0; i < static_cast<int>(kCarriers.size()); ++i) {
    const Carrier& c = kCarriers[i];
    MenuItem& item = mnuAlertsTextMeProviderArray.Load(i + 1);
    const QString name = QString::fromUtf8(c.name);
    const QString domain = QString::fromUtf8(c.domain);
    // The three-argument arg() fills all places in one pass, so a percent sign inside a name or
    // domain is not taken for another place. Key K, name N and domain D give the caption "&K N
    // (D)" and the tag "N~D".
    item.SetCaption(QStringLiteral("&%1 %2 (%3)").arg(QString::fromUtf8(c.key), name, domain));
    item.SetTag(name + QLatin1Char('~') + domain);
    // Only the first carrier starts ticked.
    item.SetChecked(i == 0);
  }
  // Load creates the element and returns it; the call operator then fetches the same element by
  // index. These three entries sit outside the carrier table and get no tag here.
  mnuAlertsTextMeProviderArray.Load(97).SetCaption(QStringLiteral("-"));
  mnuAlertsTextMeProviderArray(97).SetChecked(false);
  mnuAlertsTextMeProviderArray.Load(98).SetCaption(QStringLiteral("&X Custom (User-Specified)"));
  mnuAlertsTextMeProviderArray(98).SetChecked(false);
  mnuAlertsTextMeProviderArray.Load(99).SetCaption(QStringLiteral("&Y (initially not visible)"));
  mnuAlertsTextMeProviderArray(99).SetChecked(false);
  mnuAlertsTextMeProviderArray(99).SetVisible(false);
  add(textMe, mnuAlertsTextMePhone, "mnuAlertsTextMePhone", QStringLiteral("Phone &Number"));
  add(sendTo, mnuAlertsEmailMe, "mnuAlertsEmailMe", QStringLiteral("&Email Me on Alerts"));
  // The index is a position in the list, not a number of hours: the ticked element 2 stands for 4
  // hours.
  QMenu* stale = sub(sendTo, mnuAlertsStale, "mnuAlertsStale", QStringLiteral("Data is Stale After: "));
  set(stale, mnuAlertsStaleArray,
      {{1, "&1 Hour", "1 Hour"},
       {2, "&4 Hours", "4 Hours", true},
       {3, "&8 Hours", "8 Hours"},
       {4, "1 &Day", "1 Day"},
       {5, "&Never Goes Stale", "Never Goes Stale"}});
  add(sendTo, mnuAlertsNOW, "mnuAlertsNOW", QStringLiteral("NOW Alerts"));
  QMenu* now2 = sub(sendTo, mnuAlertsNOW2, "mnuAlertsNOW2", QStringLiteral("NOW Alerts"));
  add(now2, mnuAlertsNOW_Clr, "mnuAlertsNOW_Clr", QStringLiteral("Clear All"));
  add(now2, mnuAlertsNOW_Set, "mnuAlertsNOW_Set", QStringLiteral("Set All"));
  add(now2, mnuAlertsNOW_Separator, "mnuAlertsNOW_Separator", QStringLiteral("-"));
  set(now2, mnuAlertsNOW_Array, {{0, "Unit #0"}});

  // Help
  QMenu* help = sub(root, mnuHelp, "mnuHelp", QStringLiteral("&Help"));
  add(help, mnuHelpHelp, "mnuHelpHelp", QStringLiteral("&Help"));
  add(help, mnuHelpFAQs, "mnuHelpFAQs", QStringLiteral("FAQs"));
  add(help, mnuHelpAbout, "mnuHelpAbout", QStringLiteral("&About"));
  add(root, mnuExit, "mnuExit", QStringLiteral("E&xit"));
}

// Attaches one handler per route. A name is tried as an indexed set first and as a single item
// second; a route whose name is in neither map is skipped silently.
void formMnu::ConnectRoutes() {
  for (const MenuRoute& route : MenuRoutes()) {
    const QString name = QString::fromLatin1(route.item);
    // The call is copied into the closure, so the handler does not depend on the route entry after
    // the loop. The main form is looked up at each click instead of being captured, and a click
    // while there is none does nothing.
    const auto forward = [call = route.call](int index) {
      if (formMain* form = MainForm()) AtEventBoundary([&] { call(*form, index); });
    };
    if (MenuItemArray* array = Array(name)) {
      array->SetHandler(forward);
    } else if (MenuItem* item = Item(name)) {
      // A single item has no index of its own, so its route receives 0.
      item->SetHandler([forward] { forward(0); });
    }
  }
}

DefaultInstance<formMnu>& formMnuInstance() {
  static DefaultInstance<formMnu> instance([] {
    auto* mnu = new formMnu();
    // Called here and not by the constructor, so a formMnu made in any other way would still show
    // the zone-editing entries.
    mnu->Form_Load();
    return mnu;
  });
  return instance;
}

formMnu& Mnu() { return formMnuInstance().Get(); }

namespace Module1 {

void CheckMenuItem(MenuItemArray& Items, int Index) {
  // Compares keys, not positions, so sets with gaps work too. Setting both states in one pass
  // means the previously ticked item need not be known.
  for (auto& [index, item] : Items.Items()) item->SetChecked(index == Index);
}

}  // namespace Module1
