#pragma once
// formMnu: the menu host. It is never shown; it holds the display's one menu tree, whose root
// mnuMain the main window opens as its popup. Options keep their values in the items (check
// marks, captions, tags), and several lists (units, hotspots, zones, units to fit) are indexed
// sets that other code fills at run time. A click on an item reaches the formMain member of the
// same name (see menu_routes.h).
#include <QHash>
#include <QWidget>

#include "list_settings.h"
#include "shell/default_instance.h"
#include "shell/menu_item.h"

class formMnu : public QWidget {
  Q_OBJECT
 public:
  formMnu();
  ~formMnu() override;

  // Hides the four zone-editing items of the popup.
  void Form_Load();

  // The item or indexed set of that name (nullptr when there is none).
  MenuItem* Item(const QString& name);
  MenuItemArray* Array(const QString& name);

  MenuItem mnuMain{QStringLiteral("Main"), QStringLiteral("mnuMain")};

  MenuItem mnuPopupZoneFinish, mnuPopupZoneCancel, mnuPopupZoneDeleteVertex, mnuPopupZoneSeparator;
  MenuItem mnuPopupBeenHere, mnuPopupDsplyDataPoints, mnuPopupDsplyMaxSpeed, mnuPopupStreetView, mnuPopupPanorama;

  // View
  MenuItem mnuView, mnuViewReload, mnuViewFit, mnuViewFitToMU;
  MenuItemArray mnuViewFitToMU_Array{QStringLiteral("mnuViewFitToMU_Array")};
  MenuItem mnuViewSetMapType;
  MenuItemArray mnuViewMapTypeArray{QStringLiteral("mnuViewMapTypeArray")};
  MenuItem mnuViewSeparator, mnuViewMapData, mnuViewTrackingData, mnuViewZones, mnuViewTimeline;

  // Options
  MenuItem mnuOptions, mnuOptionsAccessPoints, mnuOptionsAccessPointsArray;
  MenuItem mnuOptionsAlert;
  MenuItemArray mnuOptionsAlertEnabledArray{QStringLiteral("mnuOptionsAlertEnabledArray")};
  MenuItem mnuOptionsAlertSeparator1;
  MenuItemArray mnuOptionsAlertSoundArray{QStringLiteral("mnuOptionsAlertSoundArray")};
  MenuItem mnuOptionsAlertSeparator2, mnuOptionsAlertTest;
  MenuItem mnuOptionsDataServer, mnuOptionsDataServerInstall, mnuOptionsDataServerStart, mnuOptionsDataServerStop,
      mnuOptionsDataServerUninstall;
  MenuItem mnuOptionsSeparator1, mnuOptionsOnStartup;
  MenuItemArray mnuoptionsOnStartupLoadArray{QStringLiteral("mnuoptionsOnStartupLoadArray")};
  MenuItem mnuOptionsOnUpdates;
  MenuItemArray mnuOptionsOnUpdateArray{QStringLiteral("mnuOptionsOnUpdateArray")};
  MenuItem mnuOptionsContactPoints;
  MenuItemArray mnuOptionsContactPointsArray{QStringLiteral("mnuOptionsContactPointsArray")};
  MenuItem mnuOptionsSeparator2, mnuOptionsHotSpots;
  MenuItemArray mnuOptionsHotSpotsArray{QStringLiteral("mnuOptionsHotSpotsArray")};
  MenuItem mnuOptionsMUSeparator2, mnuOptionsHotSpotsEdit, mnuOptionsHotSpotsChange;
  MenuItem mnuOptionsSecureHotSpots;
  MenuItemArray mnuOptionsSecureHotSpotsArray{QStringLiteral("mnuOptionsSecureHotSpotsArray")};
  MenuItem mnuOptionsMUSeparator1, mnuOptionsSecureHotSpotsEdit;
  MenuItem mnuOptionsSeparator3, mnuOptionsUOM;
  MenuItemArray mnuOptionsUOM_Array{QStringLiteral("mnuOptionsUOM_Array")};
  MenuItem mnuOptionsPortBase;

  // Reports (hidden for the whole run)
  MenuItem mnuReports, mnuReportsDsplyMaxSpeed, mnuReportsStops;

  // Mobile Units
  MenuItem mnuOptionsMU;
  MenuItemArray mnuOptionsMUArray{QStringLiteral("mnuOptionsMUArray")};
  MenuItem mnuOptionsXmtrSeparator1, mnuOptionsMUEdit, mnuOptionsDemoMode;

  // Zones
  MenuItem mnuZones;
  MenuItemArray mnuZonesArray{QStringLiteral("mnuZonesArray")};
  MenuItem mnuZones_, mnuZonesAdd, mnuZonesDeleteAllZones, mnuZonesChange;

  // Alert recipient
  MenuItem mnuAlertsSendTo, mnuAlertsTextMe, mnuAlertsTextMeProvider;
  MenuItemArray mnuAlertsTextMeProviderArray{QStringLiteral("mnuAlertsTextMeProviderArray")};
  MenuItem mnuAlertsTextMePhone, mnuAlertsEmailMe, mnuAlertsStale;
  MenuItemArray mnuAlertsStaleArray{QStringLiteral("mnuAlertsStaleArray")};
  MenuItem mnuAlertsNOW, mnuAlertsNOW2, mnuAlertsNOW_Clr, mnuAlertsNOW_Set, mnuAlertsNOW_Separator;
  MenuItemArray mnuAlertsNOW_Array{QStringLiteral("mnuAlertsNOW_Array")};

  // Help
  MenuItem mnuHelp, mnuHelpHelp, mnuHelpFAQs, mnuHelpAbout;
  MenuItem mnuExit;

  // The parsed entry behind each item of mnuOptionsSecureHotSpotsArray: a key that cannot be
  // unsealed on this machine is written back as it was stored.
  QHash<int, SecureSSID> SecureSSIDEntries;

 private:
  void BuildTree();
  void ConnectRoutes();
  QHash<QString, MenuItem*> items_;
  QHash<QString, MenuItemArray*> arrays_;
};

// The menu host's default instance: loaded (with Form_Load) on first touch.
DefaultInstance<formMnu>& formMnuInstance();
formMnu& Mnu();

namespace Module1 {
// Marks item Index of Items alone; an Index that no item has clears every mark.
void CheckMenuItem(MenuItemArray& Items, int Index);
}  // namespace Module1
