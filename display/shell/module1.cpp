/*
 * Puts the shared variables back to their first values, so that one test does not see what another
 * left behind. The values repeat the initialisers in the header, so a change to a default has to
 * be made in both places.
 */
#include "shell/module1.h"

namespace Module1 {

void ResetShell() {
  Closing = false;
  UtcBias = 0;
  PortBase = 18801;
  UOM = 0;
  DemoMode = false;
  DemoMUList.clear();
  ZoneFile.clear();
  TilesFolder.clear();
  TilesZonesFolder.clear();
  RelayHost = QStringLiteral("127.0.0.2");
  RelayPort = 2435;
  WebSite = QStringLiteral("127.0.0.1:18780");
  // Gives up only this module's share of the guard; the guard itself goes when its last holder
  // lets go.
  MutexHandle.reset();
  AlertPersist = false;
  AlertStaleIndex = 2;
  AlertSound = 4;
  AlertEnabled = 1;
  MobileProviderIndex = 1;
  MobileProviderName.clear();
  MobileProviderURL.clear();
  CustomProviderName.clear();
  CustomProviderURL.clear();
  MobilePhoneNumber.clear();
  EmailAddress.clear();
  AlertMethod.clear();
  WindowMode = 0;
  FullScreen = false;
  NormalBounds = {};
  ResizeLock = Sizing = false;
  SizerX0 = SizerY0 = 0;

  StartDate = {};
  EndDate = {};
  FocusBits = 0;
  CalendarOpen = false;
  MUCount = 0;
  MUIndex.clear();
  IDList.clear();
  LastDataTime.clear();
  TotalDPs = 0;
  HomeServerIP.clear();
  FirstMUID.clear();
  DataBusy = false;
  CosLat = {};
  UnitColors = {};
  PinkBrush = {};
  RedBrush = {};
  RowsResized = true;

  CenterLat = CenterLon = 0.0;
  PageLoaded = PageFitReady = PageMouseToggle = ZoneEditing = false;
  ZoneCmdBase = 0x2000;
  TileGeneration = 0;
  MapZoom = -1;
  // The two values belong together: 2^26 units per tile over 2^18 units per pixel makes a tile 256
  // pixels wide. Changing one alone changes that size.
  UnitsPerTile = 1 << 26;
  UnitsPerPixel = 1 << 18;
  MaxSpeedTable = {};
  BlueRingPoints = {};
  RedRingPoints = {};
  LineCodeTable = {};
  BlueRingPattern.clear();
  RedRingPattern.clear();
  MarkerPattern.clear();
  ClickX = ClickY = 0;
  MouseLat = MouseLon = 0.0;
  MouseZoom = 0;
  Gdip.reset();
  TileBitmap.reset();
  Graphics.reset();
  Font.reset();
}

}  // namespace Module1
