// formMain::WB_BeforeNavigate2: the dispatcher of the map page's messages, and the bridge's
// own handlers of the zoom, the centre and the tile requests.
#include "map/bridge/page_bridge.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <vector>

#include "alert_check.h"
#include "data/beenhere/form_been_here.h"
#include "data/cursor/module1_cursor.h"
#include "data/projection.h"
#include "data/tables/form_closest_dp.h"
#include "map/bridge/page_fields.h"
#include "map/geometry/map_fit.h"
#include "map/module1_map.h"
#include "map/tiles/render_tiles.h"
#include "map/zone_look.h"
#include "message_sink.h"
#include "run_error.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

using PageBridge::DecimalNumber;
using PageBridge::WholeNumber;

constexpr int kMaxZoom = 22;
constexpr int kMaxZoneVertices = 9999;

QString ProgramFile(const QString& name) { return Services().programFolder + QLatin1Char('/') + name; }

bool IsTileKeyTail(const QString& key) {
  if (key.size() != 14) return false;
  for (const QChar c : key)
    if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
      return false;
  return true;
}

// The track tile of the last render with this key tail, else the transparent placeholder.
QString TrackTileAnswer(const QString& key) {
  const QString name = Module1::TileFiles.value(key);
  if (!name.isEmpty() && QFileInfo::exists(Module1::TilesFolder + name)) return Module1::TilesFolder + name;
  return ProgramFile(QStringLiteral("blank_x.png"));
}

QString ZoneTileAnswer(const QString& key) {
  if (!Module1::TilesZonesFolder.isEmpty()) {
    const QStringList found =
        QDir(Module1::TilesZonesFolder).entryList({QStringLiteral("????") + key + QStringLiteral(".png")}, QDir::Files);
    if (!found.isEmpty()) return Module1::TilesZonesFolder + found.first();
  }
  return ProgramFile(QLatin1String(ZoneLooks::Of(Module1::TopZoneTypeAlerted()).tileImage));
}

// A message box or a popup menu runs a nested event loop, in which the page's next messages are
// handled. A page flooding messages that each open one would stack them without end (memory and
// windows both): while one that a page message opened is showing, a message that would open
// another is dropped.
bool g_pageWindowShowing = false;

template <typename Show>
void ShowOnceFromPage(Show show) {
  if (g_pageWindowShowing) return;
  g_pageWindowShowing = true;
  struct Done {
    ~Done() { g_pageWindowShowing = false; }
  } done;
  show();
}

void SetZoneEditItems(bool finish, bool deleteVertex, bool cancel, bool separator) {
  Module1::SetPopupZoneItemsVisible(finish, deleteVertex, cancel, separator);
}

}  // namespace

namespace Module1 {

QString SignalPrefix() {
  if (!PageSignalPrefix.isEmpty()) return PageSignalPrefix;
  return QStringLiteral("http://") + PageHost() + QStringLiteral("/dummy/");
}

void ZoomChange(int32_t NewZoom, int32_t Origin) {
  Trace(QStringLiteral("ZoomChange begin (NewZoom = ") + QString::number(NewZoom) + QStringLiteral(", Origin = ") +
        (Origin == 1 ? QStringLiteral("Zoom") : QStringLiteral("NewTile")) + QStringLiteral(")..."));
  if (NewZoom == MapZoom) return;
  if (NewZoom < 0 || NewZoom > kMaxZoom) return;  // no divisor above 22
  const int32_t old = MapZoom;
  MapZoom = NewZoom;
  UnitsPerPixel = int32_t{1} << (kMaxZoom - NewZoom);
  // The first report renders too when an earlier render drew its tiles without a zoom.
  if (old != -1 || TileGeneration != 0) RenderTiles();
  HideBox();
  FollowTimeCursor();
}

void MapCenterChange(const QString& Text) {
  const qsizetype comma = Text.indexOf(QLatin1Char(','));
  if (comma < 0) return;
  const auto lat = DecimalNumber(Text.left(comma));
  const auto lon = DecimalNumber(Text.mid(comma + 1));
  if (!lat || !lon) return;
  CenterLat = *lat;
  CenterLon = *lon;
  auto units = [](double degrees) {
    return static_cast<int32_t>(std::nearbyint(std::clamp(degrees, -3000.0, 3000.0) * 600000));
  };
  CenterY = LatitudeToY(units(CenterLat));
  CenterX = LongitudeToX(units(CenterLon));
  // Only once the page has a zoom: before that, the render of its first zoom report draws.
  if (MapZoom >= 0) RenderTilesIfViewLeftWindow();
  HideBox();
  FollowTimeCursor();
}

}  // namespace Module1

namespace {

class MessageHandler {
 public:
  explicit MessageHandler(formMain& form) : form_(form) {}

  void Handle(QChar letter, const QString& raw) {
    const QString args = letter == QLatin1Char('G') ? raw : Module1::URLDecode(raw);
    switch (letter.unicode()) {
      case 'c':
        form_.PageClick();
        break;
      case 'C':
        ShowOnceFromPage([&] { form_.ShowPopupMenu(false); });
        break;
      case 'F':
        RightClick(args);
        break;
      case 'G':
        Address(raw);
        break;
      case 'm':
        PointerMove(args);
        break;
      case 'M':
        Module1::MapCenterChange(args);
        break;
      case 'S':
        StartupStep(args);
        break;
      case 'T':
        TileRequest(args);
        break;
      case 'z':
        ZoneShape(args);
        break;
      case 'Z':
        if (const auto zoom = WholeNumber(args)) Module1::ZoomChange(*zoom, 1);
        break;
      default:  // "r", "t" and letters without a handler
        break;
    }
  }

 private:
  void RightClick(const QString& args) {
    // Under an open menu or box a new position would retarget the commands being shown.
    if (args.size() < 20 || g_pageWindowShowing) return;
    const auto lat = WholeNumber(args.mid(0, 10)), lon = WholeNumber(args.mid(10, 10));
    if (!lat || !lon) return;
    Module1::ClickX = Module1::LongitudeToX(*lon);
    Module1::ClickY = Module1::LatitudeToY(*lat);
    AlertCheck& check = Module1::DisplayAlertCheck();
    check.IsAlert(*lat / 600000.0, *lon / 600000.0);
    if (check.ChainText.isEmpty()) {
      Module1::OfferZoneCommands(-1, {});
    } else {
      bool ok = false;
      const int32_t base = check.DeepestID.toInt(&ok, 16);
      Module1::OfferZoneCommands(ok ? base : -1, check.DeepestName);
    }
    ShowOnceFromPage([&] { form_.ShowPopupMenu(true); });
  }

  void Address(const QString& raw) {
    QString text = Module1::URLDecode(raw);
    text.chop(2);  // the ", " the page adds; a shorter text leaves nothing
    // The page's text is shown as it is, never as markup.
    ClosestDP().lblReverseGeoCode->setTextFormat(Qt::PlainText);
    BeenHere().lblReverseGeoCode->setTextFormat(Qt::PlainText);
    Module1::SetReverseGeoCodeCaptions(text);
  }

  void PointerMove(const QString& args) {
    if (args.size() < 33) return;
    const auto x = DecimalNumber(args.mid(0, 5)), y = DecimalNumber(args.mid(5, 5));
    const auto lat = WholeNumber(args.mid(10, 10)), lon = WholeNumber(args.mid(20, 10));
    const auto zoom = WholeNumber(args.mid(30, 3));
    if (!x || !y || !lat || !lon || !zoom) return;
    if (Module1::PageMouseToggle) {
      Module1::PageMouseToggle = false;
      return;
    }
    Module1::PageMouseToggle = true;
    Module1::HidePageOverlays();
    // The fields may hold exponents ("9e99"): clamped before the narrowing, which rounds itself.
    const auto near = [](double v) { return float(std::clamp(v, -1e6, 1e6)); };
    form_.TimeCursorFromPage(near(*x), near(*y));
    Module1::MouseLat = *lat;
    Module1::MouseLon = *lon;
    Module1::MouseZoom = *zoom;
  }

  void StartupStep(const QString& args) {
    for (int n = 1; n <= 17; ++n)
      if (args == QString::number(n)) {
        const bool loadedBefore = Module1::PageLoaded;
        if (n == 1) Module1::PageLoaded = true;
        form_.PageStartupStep(n);
        if (n != 1) return;
        if (!Module1::PendingPageFit.isEmpty())
          Module1::WritePendingPageFit();
        else if (loadedBefore && !Module1::LastPageFit.isEmpty())  // the page was loaded once more
          Module1::WritePageField(QStringLiteral("TxtF"), Module1::LastPageFit);
        return;
      }
    if (args == QLatin1String("99")) form_.PageStartupStep(99);
  }

  void TileRequest(const QString& args) {
    if (args.isEmpty()) return;
    const QChar kind = args.at(0);
    const QString key = args.mid(1, 14);
    const bool valid = IsTileKeyTail(key) && args.size() == 15;
    if (valid) Module1::ZoomChange(key.left(2).toInt(nullptr, 16), 2);
    if (kind == QLatin1Char('T'))
      Module1::WritePageField(QStringLiteral("TxtTT"),
                              valid ? TrackTileAnswer(key) : ProgramFile(QStringLiteral("blank_x.png")));
    else if (kind == QLatin1Char('Z'))
      Module1::WritePageField(QStringLiteral("TxtTZ"), valid ? ZoneTileAnswer(key) : ZoneTileAnswer(QString()));
  }

  void ZoneShape(const QString& args) {
    const QChar what = args.isEmpty() ? QChar() : args.at(0);
    if (what == QLatin1Char('F')) {
      std::vector<double> lat, lon;
      // A shape the page cannot have drawn, or one no edit is waiting for (a zone reload came
      // since), is dropped as a cancelled edit.
      if (!Module1::ZoneEditPending || !ReadVertices(args.mid(1), lat, lon) || lat.empty())
        return ZoneShape(QStringLiteral("C"));
      Module1::ZoneEditPending = false;
      Module1::SaveZoneShape(Module1::ZoneEditAction, Module1::ZoneEditTarget, lat, lon);
      SetZoneEditItems(false, false, false, false);
    } else if (what == QLatin1Char('C')) {
      Module1::ZoneEditPending = false;
      ShowOnceFromPage([] { ShowMessage(QStringLiteral("Zone Edit Canceled")); });
      form_.LoadZones();
      SetZoneEditItems(false, false, false, false);
    } else if (what == QLatin1Char('3')) {
      Module1::ShowPopupZoneFinishItems();
    } else {
      ShowOnceFromPage([] { ShowMessage(QStringLiteral("System Error 3907")); });
    }
  }

  // latitude~longitude~ pairs in degrees; false when a pair is not a finite position.
  static bool ReadVertices(const QString& list, std::vector<double>& lat, std::vector<double>& lon) {
    const QStringList parts = list.split(QLatin1Char('~'));
    // The text after the last "~" is not a vertex value; a latitude without a longitude ends it.
    for (qsizetype i = 0; i + 2 < parts.size() && static_cast<int>(lat.size()) < kMaxZoneVertices; i += 2) {
      const auto a = DecimalNumber(parts[i]), b = DecimalNumber(parts[i + 1]);
      if (!a || !b || std::fabs(*a) > 90 || std::fabs(*b) > 180) return false;
      lat.push_back(*a);
      lon.push_back(*b);
    }
    return true;
  }

  formMain& form_;
};

}  // namespace

bool formMain::WB_BeforeNavigate2(const QString& url) {
  const auto message = PageBridge::MessageOf(url, Module1::SignalPrefix());
  if (!message) return false;
  try {
    MessageHandler(*this).Handle(message->letter, message->arguments);
  } catch (const RunError& e) {
    ShowOnceFromPage([&] {
      ShowMessage(QStringLiteral("Error ") + QString::number(e.Number()) + QStringLiteral(": ") + e.Description());
    });
  }
  return true;
}
