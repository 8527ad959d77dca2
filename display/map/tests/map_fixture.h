#pragma once
// The display fixture with the map's own state reset and tile folders in the temporary folder.
#include <QDir>

#include "data/module1_data.h"
#include "display_fixture.h"
#include "map/map_startup.h"
#include "map/module1_map.h"
#include "map/tiles/drawing_tables.h"
#include "map/zones/module1_zones.h"

class MapFixture : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    Module1::ResetMap();
    Module1::ResetZones();
    Module1::FillDrawingTables();
    Module1::ZoneFile = Path("common/ZoneMenus.txt");  // a cancelled edit reloads the zones
    for (const char* name : {"data/Tiles", "data/Tiles_Zones"}) QDir(dir_.path()).mkpath(name);
    Module1::TilesFolder = Path("data/Tiles/");
    Module1::TilesZonesFolder = Path("data/Tiles_Zones/");
  }
  // The main window with its map browser (the fake) at 800 x 600.
  formMain& MakeMapForm() {
    formMain& form = MakeMainForm();
    if (!form.WB) {
      const BrowserParts parts = Services().makeBrowser(&form);
      form.WB = parts.widget;
      form.WBPage = parts.browser;
    }
    form.WB->setGeometry(0, 0, 800, 600);
    return form;
  }

  // Unit data in slots 1.. with world positions; times and speeds 0.
  void SetUnits(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& units) {
    Module1::MUCount = static_cast<int32_t>(units.size());
    Module1::DPs.assign(1, DataPointArray());
    Module1::MUMenuIndex.assign(1, 0);
    Module1::LastDataTime.assign(units.size() + 1, QDateTime());
    for (const auto& unit : units) {
      std::vector<DataPoint> points;
      for (const auto& [x, y] : unit) points.push_back({0, x, y, 0});
      Module1::DPs.push_back(DataPointArray(points));
      Module1::MUMenuIndex.push_back(static_cast<int32_t>(Module1::MUMenuIndex.size()));
    }
  }

  void TearDown() override {
    Module1::ResetData();
    Module1::ResetMap();
    Module1::ResetZones();
    DisplayFixture::TearDown();
  }
};
