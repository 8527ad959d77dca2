// The data and list options of the menu: what is loaded at start-up and on updates, which
// units are enabled, the hotspot list mode, the base port, the unit of measure, help and exit.
#include <QUrl>
#include <cmath>

#include "input_box.h"
#include "library.h"
#include "message_sink.h"
#include "settings_store.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/form_splash.h"
#include "shell/module1.h"
#include "vb_conversions.h"

namespace {

// At the lowest base, 3, the reset port is 3 - 2 = 1; a base of 2 would make it 0.
constexpr int kLowestPortBase = 3;  // the reset port PortBase - 2 must stay a port
constexpr int kHighestPort = 65535;

}  // namespace

void formMain::mnuHelpHelp_Click() {}

// Without a web browser to hand the page to, the address is shown, so it can be opened elsewhere.
void formMain::mnuHelpFAQs_Click() {
  const QString address = QStringLiteral("http://") + Module1::WebSite + QStringLiteral("/FAQs.html");
  if (Services().openUrl(QUrl(address))) return;
  ShowMessage(QStringLiteral("No web browser could be opened to show the FAQs.\r\n\r\n"
                             "Open this address in a web browser:\r\n") +
                  address,
              QStringLiteral("wandorel"), MsgButtons::Ok, MsgIcon::Information);
}

// While the start-up check list is on screen it is hidden first and then shown modally with
// its ticks.
void formMain::mnuHelpAbout_Click() {
  formSplash& splash = Splash();
  splash.hide();
  splash.SetOwner(this);
  Services().showModal(splash);
}

void formMain::mnuViewReload_Click() { MapReload(); }

void formMain::mnuPopupDsplyMaxSpeed_Click() {
  Module1::HideBox();
  ShowClosestDP(Module1::MaxSpeedTable);
}

void formMain::mnuOptionsContactPointsArray_Click(int Index) {
  MenuItem& item = Mnu().mnuOptionsContactPointsArray(Index);
  // These items are ticked independently, so a click flips one and leaves the others as they are.
  item.SetChecked(!item.Checked());
  Module1::RenderTiles();
}

void formMain::mnuoptionsOnStartupLoadArray_Click(int Index) {
  formMnu& mnu = Mnu();
  // The caption, not the index, is stored. Form_Load finds the item again by comparing captions,
  // so a changed caption no longer matches a choice saved earlier.
  const QString caption = mnu.mnuoptionsOnStartupLoadArray(Index).Caption();
  Library::SaveStartup(QStringLiteral("LoadOnStartup"), caption);
  Module1::CheckMenuItem(mnu.mnuoptionsOnStartupLoadArray, Index);
  mnu.mnuOptionsOnStartup.SetCaption(QStringLiteral("On Startup: ") + caption);
}

void formMain::mnuOptionsOnUpdateArray_Click(int Index) {
  formMnu& mnu = Mnu();
  Module1::CheckMenuItem(mnu.mnuOptionsOnUpdateArray, Index);
  const QString caption = mnu.mnuOptionsOnUpdateArray(Index).Caption();
  Library::SaveStartup(QStringLiteral("OnUpdate"), caption);
  mnu.mnuOptionsOnUpdates.SetCaption(QStringLiteral("On Update: ") + caption);
}

void formMain::mnuOptionsMUArray_Click(int Index) {
  // The tick changes first, because SaveMUArray builds the stored list from the ticks. The map
  // reloads last, with the new list already kept.
  Module1::CheckMenuItem(Mnu().mnuOptionsMUArray, Index);
  SaveMUArray();
  MapReload();
}

void formMain::SaveMUArray() {
  MenuItemArray& items = Mnu().mnuOptionsMUArray;
  QString list;
  // Item 0 is skipped. The first character of each Tag is replaced by the mark of the present
  // tick, and "~" ends each entry: a ticked item with Tag "-ABC" adds "XABC~", an unticked one
  // "-ABC~". With no units the list is empty and is stored as such.
  for (int index = 1; index <= items.Count() - 1; ++index) {
    const MenuItem& item = items(index);
    list += (item.Checked() ? QStringLiteral("X") : QStringLiteral("-")) + item.Tag().mid(1) + QLatin1Char('~');
  }
  // In demo mode the list stays in memory, so the stored list of mobile units is not overwritten.
  if (Module1::DemoMode)
    Module1::DemoMUList = list;
  else
    Library::SaveStartup(QStringLiteral("Mobile Units"), list);
}

void formMain::mnuOptionsMUEdit_Click() { OpenMobileUnitEditor(); }

void formMain::mnuOptionsPortBase_Click() {
  const QString prompt = QStringLiteral(
      "Select the base port address you want to use for your UDP port(s). "
      "There is no need to change this from the default value unless a "
      "conflict occurs with the ports assigned by another application "
      "(may we suggest 18801, 28801 or 38801).");
  // Asks again until the answer is usable. An empty answer leaves the port and its setting
  // unchanged.
  for (;;) {
    const QString answer =
        InputBox(prompt, QStringLiteral("Wandorel Port Selector"), QString::number(Module1::PortBase));
    if (answer.isEmpty()) return;
    // Rounded first, so that the port and the reset port below it stay real ports.
    const double value = Vb::IsNumeric(answer) ? std::nearbyint(Vb::CDbl(answer)) : -1;
    // A text that is not a number became -1 and fails here like any number out of range. For
    // example 2.6 rounds to 3 and is accepted, while 65536 is refused. The check also keeps the
    // cast below within int32_t.
    if (value < kLowestPortBase || value > kHighestPort) continue;
    Module1::PortBase = static_cast<int32_t>(value);
    Library::SaveStartup(QStringLiteral("PortBase"), QString::number(Module1::PortBase));
    Mnu().mnuOptionsPortBase.SetCaption(QStringLiteral("Local Port Range Base = ") + answer);
    return;
  }
}

void formMain::mnuOptionsUOM_Array_Click(int Index) {
  formMnu& mnu = Mnu();
  // The caption is read before anything changes, so a bad index leaves the unit, the ticks and the
  // setting as they were. Form_Load passes the stored value through here too.
  const QString unit = mnu.mnuOptionsUOM_Array(Index).Caption();  // RunError 9 outside 0 and 1
  Module1::UOM = Index;
  mnu.mnuOptionsUOM.SetCaption(QStringLiteral("Unit of Measure: ") + unit);
  Module1::CheckMenuItem(mnu.mnuOptionsUOM_Array, Index);
  Library::SaveStartup(QStringLiteral("Unit Of Measure"), QString::number(Index));
}

void formMain::mnuOptionsSecureHotSpotsEdit_Click() {
  OpenSecureHotSpotsEditor(QStringLiteral("Wandorel Wi-Fi Secure HotSpots List"));
}

void formMain::mnuOptionsHotSpotsEdit_Click() { OpenHotSpotsEditor(); }

void formMain::mnuOptionsHotSpotsChange_Click() {
  // A local copy, because HotSpotsChange takes the mode by reference and can rewrite it.
  QString mode = Mnu().mnuOptionsHotSpots.Tag();
  HotSpotsChange(mode, false);
}

void formMain::HotSpotsChange(QString& Mode, bool Keep) {
  // Whatever is not "Permitted" counts as "Prohibited", so its opposite is "Permitted".
  const auto other = [](const QString& m) {
    return m == QLatin1String("Permitted") ? QStringLiteral("Prohibited") : QStringLiteral("Permitted");
  };
  // Without Keep the list switches to the opposite of Mode. With Keep, Mode is flipped first and
  // the second flip brings the given mode back: "Permitted" makes Mode "Prohibited" and newMode
  // "Permitted". The caller's string then holds the opposite mode, which the caption below offers
  // as the one to change to.
  if (Keep) Mode = other(Mode);
  const QString newMode = other(Mode);
  formMnu& mnu = Mnu();
  mnu.mnuOptionsHotSpots.SetCaption(QStringLiteral("Mobile Unit ") + newMode + QStringLiteral(" Hotspots List"));
  // The Tag holds the mode in force; the next click on the change item reads it from there.
  mnu.mnuOptionsHotSpots.SetTag(newMode);
  mnu.mnuOptionsHotSpotsChange.SetCaption(QStringLiteral("Change from \"") + newMode + QStringLiteral("\" to \"") +
                                          Mode + QStringLiteral("\" List"));
  Library::SaveStartup(QStringLiteral("SSID_List_Mode"), newMode);
}
