#pragma once
// Fixture of the zone editor: a main window with a fake map page, a "&Zones" menu with the fixed
// items, the zone file in the temporary common folder, and a dialog answerer, a box-fit recorder
// and a "Been Here?" opener in place of the real windows.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "alert_check.h"
#include "display_fixture.h"
#include "map/zones/module1_zones.h"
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
    zonesMenu_ = std::make_unique<QMenu>();
    items_ = std::make_unique<Items>();
    for (MenuItem* item : {&noZones_(), &items_->separator, &add_(), &deleteAll_(), &change_()})
      zonesMenu_->addAction(item->Action());
    for (MenuItem* item : {&popupFinish_(), &popupCancel_(), &popupDeleteVertex_(), &popupSeparator_()})
      item->SetVisible(false);
    Module1::ZoneMenus = {zonesMenu_.get(),  &noZones_(),     &add_(),         &deleteAll_(),
                          &change_(),        &popupFinish_(), &popupCancel_(), &popupDeleteVertex_(),
                          &popupSeparator_()};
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
    items_.reset();
    zonesMenu_.reset();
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
  QMenu& Zones() { return *zonesMenu_; }
  std::unique_ptr<QMenu> zonesMenu_;
  // The menu window's items (made once the application is there).
  struct Items {
    MenuItem noZones{QStringLiteral("(No Permitted Zones Defined)")};
    MenuItem separator{QStringLiteral("-")};
    MenuItem add{QStringLiteral("Add")};
    MenuItem deleteAll{QStringLiteral("&Delete All Zones")};
    MenuItem change{QStringLiteral("Change")};
    MenuItem popupFinish{QStringLiteral("Finish Editing Zone")};
    MenuItem popupCancel{QStringLiteral("Cancel Editing Zone")};
    MenuItem popupDeleteVertex{QStringLiteral("Delete This Vertex")};
    MenuItem popupSeparator{QStringLiteral("-")};
  };
  std::unique_ptr<Items> items_;
  MenuItem& noZones_() { return items_->noZones; }
  MenuItem& add_() { return items_->add; }
  MenuItem& deleteAll_() { return items_->deleteAll; }
  MenuItem& change_() { return items_->change; }
  MenuItem& popupFinish_() { return items_->popupFinish; }
  MenuItem& popupCancel_() { return items_->popupCancel; }
  MenuItem& popupDeleteVertex_() { return items_->popupDeleteVertex; }
  MenuItem& popupSeparator_() { return items_->popupSeparator; }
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
