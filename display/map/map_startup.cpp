// The map's part of the display's start-up: the image objects, the box zoom's controls, the
// drawing tables and the zone commands' way to fit the map.
#include "map/map_startup.h"

#include "data/beenhere/form_been_here.h"
#include "map/image/bitmap.h"
#include "map/image/font.h"
#include "map/image/gdip.h"
#include "map/image/graphics.h"
#include "map/tiles/drawing_tables.h"
#include "map/zones/module1_zones.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace Module1 {

void StartMap(formMain& form) {
  Gdip = std::make_shared<cGDIP>();
  TileBitmap = std::make_shared<cBitmap>();
  TileBitmap->Gdip = Gdip;
  Graphics = std::make_shared<cGraphics>();
  Graphics->Gdip = Gdip;
  Graphics->CreateFromHdc(&form);
  Font = std::make_shared<cFont>();
  if (MarkerPattern.empty()) FillDrawingTables();
  form.CreateBoxZoomControls();
  ZoneHooks.fitToBox = [](const ZoneBoxDegrees& box) {
    if (formMain* main = MainForm()) main->FitToBox(box, false);
  };
  if (!ZoneHooks.openBeenHere) ZoneHooks.openBeenHere = OpenBeenHereForZone;
}

}  // namespace Module1
