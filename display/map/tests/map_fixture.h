#pragma once
// The display fixture with the map's own state reset and tile folders in the temporary folder.
#include <QDir>

#include "display_fixture.h"
#include "map/module1_map.h"
#include "map/tiles/drawing_tables.h"

class MapFixture : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetMap();
    Module1::FillDrawingTables();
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

  void TearDown() override {
    Module1::ResetMap();
    DisplayFixture::TearDown();
  }
};
