#pragma once
// Module1: the display's shared state. The main window keeps no data of its own; every
// subsystem reads and writes these variables. This header holds what the shell owns and what
// the start-up sets for the unit data, map and zone code; each of those folders declares the
// rest of its own variables in a module1_*.h of its own, with a reset for tests.
//
// Local dates and times are naive wall-clock values: QDateTime in Qt::UTC holding the local
// fields (UTC now - UtcBias minutes), so a daylight change never shifts arithmetic.
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "long_array_2d.h"

class InstanceGuard;
class cGDIP;
class cBitmap;
class cGraphics;
class cFont;

namespace Module1 {

// A colour as the original stores it: &H00BBGGRR (blue in the high byte).
using VbColor = uint32_t;
inline QColor ToQColor(VbColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A pixel offset of a drawing pattern.
struct Offset {
  int dx = 0;
  int dy = 0;
};

// ---- shell: run state and options ----
inline bool Closing = false;
inline int32_t UtcBias = 0;       // minutes: UTC = local + UtcBias
inline int32_t PortBase = 18801;  // "PortBase"
inline int32_t UOM = 0;           // 0 miles and mph, else kilometres and kph
inline bool DemoMode = false;
inline QString DemoMUList;                               // the unit list while in demo mode, as "Mobile Units" holds it
inline QString ZoneFile;                                 // full path of the zone file in use
inline QString TilesFolder;                              // ends in "/"
inline QString TilesZonesFolder;                         // ends in "/"
inline QString RelayHost = QStringLiteral("127.0.0.2");  // "Relay Host": the relay socket's remote host
inline int32_t RelayPort = 2435;                         // "Relay Port": its remote port
inline QString WebSite = QStringLiteral("127.0.0.1:18780");  // "Web Site": host[:port]
inline std::shared_ptr<InstanceGuard> MutexHandle;           // this copy's single-instance guard; empty when none
inline bool AlertPersist = false;
inline int32_t AlertStaleIndex = 2;  // "Alert Stale Index"
inline int32_t AlertSound = 4;       // "AlertSound"
inline int32_t AlertEnabled = 1;     // "AlertEnabled"
inline int16_t MobileProviderIndex = 1;
inline QString MobileProviderName;
inline QString MobileProviderURL;
inline QString CustomProviderName;
inline QString CustomProviderURL;
inline QString MobilePhoneNumber;
inline QString EmailAddress;
inline QString AlertMethod;  // "Email", "Text Message" or empty

// ---- shell: window modes and sizers ----
inline int32_t WindowMode = 0;  // 0 normal, 1 minimised, 2 maximised to the work area, 99 full screen
inline bool FullScreen = false;
inline std::array<float, 5> NormalBounds{};  // 1..4: left, top, width, height in pixels
inline bool ResizeLock = false;
inline bool Sizing = false;
inline int32_t SizerX0 = 0;  // pointer position at the last drag event, global twips
inline int32_t SizerY0 = 0;

// ---- unit data, server link and timeline: values the start-up sets ----
inline QDateTime StartDate;  // local, naive
inline QDateTime EndDate;    // local, naive
inline int16_t FocusBits = 0;
inline bool CalendarOpen = false;
inline int32_t MUCount = 0;
inline QHash<QString, int> MUIndex;          // unit ID -> unit menu index
inline QString IDList;                       // "D" + the enabled units' IDs
inline std::vector<QDateTime> LastDataTime;  // 0..MUCount; element 0 is the "no data" mark
inline int32_t TotalDPs = 0;
inline QString HomeServerIP;
inline QString FirstMUID;
inline bool DataBusy = false;
inline std::array<double, 1025> CosLat{};
inline std::array<VbColor, 5> UnitColors{};
inline QColor PinkBrush;
inline QColor RedBrush;
inline bool RowsResized = true;

// ---- map, tiles and zones: values the start-up sets ----
inline double CenterLat = 0.0;
inline double CenterLon = 0.0;
inline bool PageLoaded = false;
inline bool PageFitReady = false;
inline bool PageMouseToggle = false;
inline bool ZoneEditing = false;
inline int32_t ZoneCmdBase = 0x2000;
inline int32_t TileGeneration = 0;
inline int32_t MapZoom = -1;
inline int32_t UnitsPerTile = 1 << 26;
inline int32_t UnitsPerPixel = 1 << 18;
inline LongArray2D MaxSpeedTable;
inline LongArray2D BlueRingPoints;
inline LongArray2D RedRingPoints;
inline std::array<std::array<int, 4>, 2> LineCodeTable{};
inline std::vector<Offset> BlueRingPattern;
inline std::vector<Offset> RedRingPattern;
inline std::vector<Offset> MarkerPattern;
inline int32_t ClickX = 0;
inline int32_t ClickY = 0;
inline double MouseLat = 0.0;
inline double MouseLon = 0.0;
inline int32_t MouseZoom = 0;
inline std::shared_ptr<cGDIP> Gdip;
inline std::shared_ptr<cBitmap> TileBitmap;
inline std::shared_ptr<cGraphics> Graphics;
inline std::shared_ptr<cFont> Font;

// The first value of every variable above, for tests.
void ResetShell();

// A trace mark: the elapsed time is formatted and dropped.
void Trace(const QString& Text);

}  // namespace Module1

// Operations of Module1 that other folders define.
namespace Module1 {
void HideBox();                                                // data/: highlight box and point list
void RenderTiles();                                            // map/: redraws every overlay tile
void SetPageTxtPn(const QString& Name, const QString& Value);  // map/: the "txtPn" field
void BuildKeyHelp();                                           // shell/ (keys): the key help lists
}  // namespace Module1
