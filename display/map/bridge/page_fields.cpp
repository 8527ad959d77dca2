#include "map/bridge/page_fields.h"

#include "map/module1_map.h"
#include "page_browser.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace Module1 {

namespace {

// The zone edit the page is asked to start keeps the zone command of that moment, so a later
// command chosen mid-edit cannot retarget the shape the page returns; a zone reload ends it.
void NoteZoneEdit(const QString& field, const QString& value) {
  if (field == QLatin1String("TxtZN") || field == QLatin1String("TxtZE")) {
    ZoneEditPending = !CurrentEditZoneID().isEmpty();
    ZoneEditAction = CurrentZoneAction();
    ZoneEditTarget = CurrentEditZoneID();
  } else if (field == QLatin1String("TxtZL") && value == QLatin1String("*")) {
    ZoneEditPending = false;
  }
}

}  // namespace

void WritePageField(const QString& field, const QString& value) {
  NoteZoneEdit(field, value);
  formMain* form = MainForm();
  if (!form || !form->WBPage) return;
  form->WBPage->WriteField(kPageForm, field, value, nullptr);
}

void SetPageTxtPn(const QString&, const QString& Value) { WritePageField(QStringLiteral("txtPn"), Value); }

}  // namespace Module1
