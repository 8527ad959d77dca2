// The list editors' windows, opened from the menus: built from the menu items when first made;
// opening one that is open only brings it to the front.
#include <QPointer>

#include "list_settings.h"
#include "run_error.h"
#include "settings_store.h"
#include "shell/alerts/attached_state.h"
#include "shell/editors/form_hot_spots_edit.h"
#include "shell/editors/form_mobile_unit_edit.h"
#include "shell/editors/form_secure_hot_spots_edit.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"

class EditorWindows : public QObject {
  Q_OBJECT
 public:
  explicit EditorWindows(QObject* owner) : QObject(owner) {}
  QPointer<RowListEditor> units, hotSpots, secureHotSpots;
};

namespace {

// Shows window, made by make when it is not open.
template <class Make>
void Open(QPointer<RowListEditor>& window, Make make) {
  if (!window) {
    window = make();
    window->Form_Load();
  }
  window->show();
  window->raise();
  window->activateWindow();
}

// The secure list as stored, so keys sealed elsewhere keep their stored form; from the menu's
// items (tag: protocol "~" key) when the stored value cannot be read.
QList<SecureSSID> SecureEntries(const MenuItemArray& items) {
  try {
    return ParseSecureSSIDs(Library::GetStartup(QStringLiteral("SecureSSIDs"), QString()));
  } catch (const RunError&) {
    // Deliberate fall-back: a stored value that cannot be read is rebuilt from the menu below.
  }
  QList<SecureSSID> entries;
  for (const auto& [index, item] : items.Items()) {
    if (index < 1) continue;
    const qsizetype tilde = item->Tag().indexOf(QLatin1Char('~'));
    // Without "~" the tag is the protocol and the key must be typed anew.
    entries.append({item->Caption(),
                    tilde < 0 ? item->Tag() : item->Tag().left(tilde),
                    tilde < 0 ? QStringLiteral("Key") : item->Tag().mid(tilde + 1),
                    true,
                    {}});
  }
  return entries;
}

}  // namespace

void formMain::OpenMobileUnitEditor() {
  Open(AttachedState<EditorWindows>(*this).units, [this] {
    QList<MobileUnitEntry> units;
    for (const auto& [index, item] : Mnu().mnuOptionsMUArray.Items())
      if (index >= 1)
        units.append({QLatin1Char(item->Checked() ? 'X' : '-'), item->Tag().mid(1, 12), item->Tag().mid(13)});
    return new formMobileUnit_Edit(units, {[this] { LoadMobileUnits(); }, [this] { MapReload(); }}, this);
  });
}

void formMain::OpenHotSpotsEditor() {
  Open(AttachedState<EditorWindows>(*this).hotSpots, [this] {
    QStringList names;
    for (const auto& [index, item] : Mnu().mnuOptionsHotSpotsArray.Items())
      if (index >= 1) names.append(item->Caption());
    return new formHotSpots_Edit(names, {[] { return Mnu().mnuOptionsHotSpots.Tag(); }, [this] { LoadSSIDs(); }}, this);
  });
}

void formMain::OpenSecureHotSpotsEditor(const QString& caption) {
  QPointer<RowListEditor>& window = AttachedState<EditorWindows>(*this).secureHotSpots;
  Open(window, [this] {
    return new formSecureHotSpots_Edit(SecureEntries(Mnu().mnuOptionsSecureHotSpotsArray),
                                       {[this] { LoadSecureSSIDs(); }}, this);
  });
  window->setWindowTitle(caption);
}

#include "open_editors.moc"
