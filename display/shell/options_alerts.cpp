// The alert options: who the data server mails alerts to (an address, or a phone through its
// carrier's mail-to-text gateway), when data goes stale, and the NOW-alerts mark.
#include "input_box.h"
#include "library.h"
#include "settings_map.h"
#include "settings_store.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"
#include "vb_conversions.h"

namespace {

// Asks until the answer passes accept; an empty answer (or Cancel) gives an empty text. An
// answer the settings file cannot hold is asked again rather than refused by the store halfway
// through the command's saves.
template <typename Accept>
QString AskUntil(const QString& prompt, const QString& title, const QString& proposed, Accept accept) {
  // An empty answer leaves before either test, so callers can take it as "change nothing". After a
  // refused answer the box proposes the same first text again, not what was typed.
  for (;;) {
    const QString answer = InputBox(prompt, title, proposed);
    if (answer.isEmpty() || (IsStorableSettingText(answer) && accept(answer))) return answer;
  }
}

bool PlausibleEmail(const QString& a) {
  const qsizetype at = a.lastIndexOf(QLatin1Char('@')) + 1;
  const qsizetype dot = a.lastIndexOf(QLatin1Char('.')) + 1;
  return at > 1 && dot > 3 && dot > at + 1;
}

void SetRecipientCaption(const QString& caption) { Mnu().mnuAlertsSendTo.SetCaption(caption); }

// Reads both variables at the moment of the call, so a new number or carrier must be stored in
// them before this is used.
QString TextAddress() { return Module1::MobilePhoneNumber + QLatin1Char('@') + Module1::MobileProviderURL; }

// A listed or the custom carrier: name and domain from the item's tag.
void TakeCarrier(MenuItemArray& items, int index) {
  // A missing Index raises an error here, before any of the carrier variables has changed.
  const QString tag = items(index).Tag();
  const qsizetype split = tag.indexOf(QLatin1Char('~'));
  // Without a "~" the split is -1, and left(-1) returns the whole text, so the tag becomes the
  // name and the domain is empty. "Name~domain" gives "Name" and "domain".
  Module1::MobileProviderName = tag.left(split);
  Module1::MobileProviderURL = split < 0 ? QString() : tag.mid(split + 1);
  Module1::MobileProviderIndex = static_cast<int16_t>(index);
}

// Item 99 holds the custom carrier and is left as it is while there is none. Its tag gets the form
// that TakeCarrier reads, so a later click on it works like one on a listed carrier.
void ShowCustomCarrier(MenuItemArray& items) {
  if (Module1::CustomProviderName.isEmpty()) return;
  MenuItem& custom = items(99);
  custom.SetCaption(QStringLiteral("&Y     ") + Module1::CustomProviderName + QStringLiteral(" (") +
                    Module1::CustomProviderURL + QLatin1Char(')'));
  custom.SetTag(Module1::CustomProviderName + QLatin1Char('~') + Module1::CustomProviderURL);
  custom.SetVisible(true);
}

}  // namespace

void formMain::mnuAlertsStaleArray_Click(int Index) {
  formMnu& mnu = Mnu();
  Module1::CheckMenuItem(mnu.mnuAlertsStaleArray, Index);
  Library::SaveStartup(QStringLiteral("Alert Stale Index"), QString::number(Index));
  // The tag of the chosen item holds the period as text, and the parent item repeats it so the
  // choice can be read without opening the submenu.
  mnu.mnuAlertsStale.SetCaption(QStringLiteral("Data is Stale After: ") + mnu.mnuAlertsStaleArray(Index).Tag());
}

void formMain::mnuAlertsNOW_Click() {
  MenuItem& item = Mnu().mnuAlertsNOW;
  // The check mark is itself the option's state, so it is flipped first and the saved text is read
  // back from it.
  item.SetChecked(!item.Checked());
  Library::SaveStartup(QStringLiteral("ReportNOW"), item.Checked() ? QStringLiteral("True") : QStringLiteral("False"));
}

// These three do nothing on a click, but the route table names them, so they must exist for it to
// compile.
void formMain::mnuAlertsNOW_Clr_Click() {}
void formMain::mnuAlertsNOW_Set_Click() {}
void formMain::mnuAlertsNOW_Array_Click(int) {}

void formMain::mnuAlertsEmailMe_Click() {
  const QString answer = AskUntil(QStringLiteral("Enter your email address below:"), QStringLiteral("Email Address"),
                                  Module1::EmailAddress, PlausibleEmail);
  if (answer.isEmpty()) return;
  Module1::EmailAddress = answer;
  Module1::AlertMethod = QStringLiteral("Email");
  // "Email/Text Address" holds the recipient for whichever method was chosen last: the mail
  // address here, the phone's gateway address in the text message commands. Saving all three
  // together keeps the method and the recipient in step.
  Library::SaveStartupMany({{QStringLiteral("Alert Method"), Module1::AlertMethod},
                            {QStringLiteral("Email Address"), Module1::EmailAddress},
                            {QStringLiteral("Email/Text Address"), Module1::EmailAddress}});
  SetRecipientCaption(QStringLiteral("&Email Me At: ") + Module1::EmailAddress);
}

void formMain::mnuAlertsTextMePhone_Click() {
  // The current carrier's Index must exist in the menu; otherwise this raises an error before
  // anything is asked.
  const QString carrier = Mnu().mnuAlertsTextMeProviderArray(Module1::MobileProviderIndex).Tag();
  // Both tests are needed: the length alone would let letters through, and the numeric test alone
  // would take a number of any length.
  const QString answer =
      AskUntil(QStringLiteral("Enter your 10-digit ") + carrier + QStringLiteral(" mobile phone number below:"),
               QStringLiteral("Mobile Phone Number"), Module1::MobilePhoneNumber,
               [](const QString& a) { return Vb::IsNumeric(a) && a.size() == 10; });
  if (answer.isEmpty()) return;
  // Set before the save, because TextAddress builds the recipient from this variable.
  Module1::MobilePhoneNumber = answer;
  Module1::AlertMethod = QStringLiteral("Text Message");
  Library::SaveStartupMany({{QStringLiteral("Mobile Phone Number"), answer},
                            {QStringLiteral("Alert Method"), Module1::AlertMethod},
                            {QStringLiteral("Email/Text Address"), TextAddress()}});
  SetRecipientCaption(QStringLiteral("&Text Me At: ") + TextAddress());
}

void formMain::mnuAlertsTextMeProviderArray_Click(int Index) {
  formMnu& mnu = Mnu();
  MenuItemArray& items = mnu.mnuAlertsTextMeProviderArray;
  bool chosen = false;
  // Item 98 asks for a carrier of the user's own, which is then kept as item 99. Any other item,
  // 99 included, already has its name and domain in its tag.
  if (Index != 98) {
    TakeCarrier(items, Index);
    chosen = true;
  } else {
    items(98).SetChecked(false);
    // A "~" in the name would split the stored carrier at the wrong place at the next start.
    const QString name =
        AskUntil(QStringLiteral("Enter Your Mobile Provider's Name Below:"), QStringLiteral("Mobile Provider's Name"),
                 Module1::MobileProviderName, [](const QString& a) { return !a.contains(QLatin1Char('~')); });
    // An empty name skips the second question. The domain may contain a "~", because the tag is
    // split at the first one: "A~b~c" gives "A" and "b~c".
    const QString url = name.isEmpty() ? QString()
                                       : AskUntil(QStringLiteral("Enter Your Mobile Provider's URL Below:"),
                                                  QStringLiteral("Mobile Provider's URL"), Module1::MobileProviderURL,
                                                  [](const QString&) { return true; });
    // Nothing is stored until both answers are there, so a Cancel at the second question keeps the
    // former carrier whole.
    if (!name.isEmpty() && !url.isEmpty()) {
      Module1::MobileProviderName = Module1::CustomProviderName = name;
      Module1::MobileProviderURL = Module1::CustomProviderURL = url;
      Module1::MobileProviderIndex = 99;
      // The custom carrier has settings of its own, apart from the current carrier saved below, so
      // choosing a listed carrier later does not overwrite it.
      Library::SaveStartupMany(
          {{QStringLiteral("Custom Mobile Provider Name"), name}, {QStringLiteral("Custom Mobile Provider URL"), url}});
      chosen = true;
    }
  }
  // Runs after a Cancel too: the index is then unchanged, so the tick goes back to the former
  // carrier.
  Module1::CheckMenuItem(items, Module1::MobileProviderIndex);
  if (!chosen) return;
  ShowCustomCarrier(items);
  Module1::AlertMethod = QStringLiteral("Text Message");
  Library::SaveStartupMany({{QStringLiteral("Alert Method"), Module1::AlertMethod},
                            {QStringLiteral("Mobile Provider Index"), QString::number(Module1::MobileProviderIndex)},
                            {QStringLiteral("Mobile Provider Name"), Module1::MobileProviderName},
                            {QStringLiteral("Mobile Provider URL"), Module1::MobileProviderURL},
                            {QStringLiteral("Email/Text Address"), TextAddress()}});
  SetRecipientCaption(QStringLiteral("&Text Me At: ") + TextAddress());
}

// Sets the carrier variables and the menu from an Index as a click would, but asks nothing, saves
// nothing and leaves the alert method and the recipient caption alone.
void formMain::ApplyStoredProvider(int Index) {
  MenuItemArray& items = Mnu().mnuAlertsTextMeProviderArray;
  TakeCarrier(items, Index);
  Module1::CheckMenuItem(items, Index);
  ShowCustomCarrier(items);
}
