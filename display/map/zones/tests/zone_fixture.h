#pragma once
// Fixture of the zone editor: a main window with a fake map page, the menu window's own "&Zones"
// menu, the zone file in the temporary common folder, and a dialog answerer, a box-fit recorder
// and a "Been Here?" opener in place of the real windows.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "alert_check.h"
#include "display_fixture.h"
#include "map/zones/module1_zones.h"
#include "shell/form_mnu.h"
#include "shell/menu_item.h"
#include "zone_file.h"

class ZoneFixture : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetZones();
    QDir().mkpath(Path("common/wandorel"));
    Module1::ZoneFile = Path("common/wandorel/ZoneMenus.txt");
    formMain& form = MakeMainForm();
    page_ = new FakePageBrowser(&form);
    form.WBPage = page_;
    Module1::ZoneHooks.executeOptions = [this](const QString& mode) {
      modes_.append(mode);
      // As the dialog does: "Mod" starts from the zone's own description.
      if (mode == QLatin1String("Mod") && Module1::ZoneCmd) Module1::ZoneDescription = Module1::ZoneCmd->description;
      if (!descriptionAnswer_.isNull()) Module1::ZoneDescription = descriptionAnswer_;
      return dialogAnswer_;
    };
    Module1::ZoneHooks.fitToBox = [this](const ZoneBoxDegrees& box) { boxes_.append(box); };
    Module1::ZoneHooks.openBeenHere = [this](const QString& id, const QString& place) {
      beenHere_.append(id + QLatin1Char('|') + place);
    };
  }
  void TearDown() override {
    Module1::ResetZones();
    DisplayFixture::TearDown();
  }

  formMain& Form() { return *form_; }
  QString ZonePath() const { return Module1::ZoneFile; }
  void WriteFile(const QByteArray& bytes) {
    QFile f(ZonePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray FileBytes() const {
    QFile f(ZonePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // The visible captions of a menu, "-" for a separator.
  static QStringList Captions(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
      if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
  }
  // The submenu of the visible item at a position.
  static QMenu* SubmenuAt(QMenu* menu, int position) {
    int k = 0;
    for (QAction* a : menu->actions())
      if (a->isVisible() && k++ == position) return a->menu();
    return nullptr;
  }
  QStringList MessageTexts() const {
    QStringList out;
    for (const MessageRequest& m : messages_->shown) out << m.text;
    return out;
  }

  FakePageBrowser* page_ = nullptr;
  // The menu window's own "&Zones" menu and items.
  QMenu& Zones() { return *Mnu().mnuZones.SubMenu(); }
  MenuItem& noZones_() { return Mnu().mnuZonesArray(0); }
  MenuItem& add_() { return Mnu().mnuZonesAdd; }
  MenuItem& deleteAll_() { return Mnu().mnuZonesDeleteAllZones; }
  MenuItem& change_() { return Mnu().mnuZonesChange; }
  MenuItem& popupFinish_() { return Mnu().mnuPopupZoneFinish; }
  MenuItem& popupCancel_() { return Mnu().mnuPopupZoneCancel; }
  QString dialogAnswer_ = QStringLiteral("Edit Shape");
  QString descriptionAnswer_;
  QStringList modes_;
  QList<ZoneBoxDegrees> boxes_;
  QStringList beenHere_;
};

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A rectangle zone at a level.
inline ZoneEntry BoxZone(const QString& name, int level, double lat1, double lon1, double lat2, double lon2) {
  ZoneEntry z;
  z.nestingLevel = level;
  z.description = name;
  z.daysMask = QStringLiteral("SMTWTFS");
  z.startHHMM = QStringLiteral("0000");
  z.endHHMM = QStringLiteral("0000");
  z.vertices = {{lat1, lon1}, {lat1, lon2}, {lat2, lon2}, {lat2, lon1}};
  return z;
}
