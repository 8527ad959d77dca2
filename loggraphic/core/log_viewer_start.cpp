/*
 * Gathers what the viewer needs before drawing: the unit IDs out of the stored setting, and the
 * data folder, made if necessary.
 */
#include "log_viewer_start.h"

#include "library.h"
#include "list_settings.h"
#include "message_sink.h"
#include "run_error.h"
#include "settings_store.h"

namespace Module {

QStringList UnitIDsOf(const QString& mobileUnits) {
  QStringList ids;
  // List position decides the column, so leaving out an entry would shift the units after it.
  for (const MobileUnitEntry& entry : ParseMobileUnits(mobileUnits)) ids << entry.unitId;
  return ids;
}

QStringList LoadUnitIDs() {
  try {
    return UnitIDsOf(Library::GetSettingX(Library::kApp, Library::kSection, "Mobile Units", ""));
  } catch (const RunError& error) {
    // Only a RunError ends here; other exceptions pass to the caller.
    ShowMessage("Error " + QString::number(error.Number()) + ":\r\n" + error.Description(), "wandorel_loggraphic");
    return {};
  }
}

}  // namespace Module

namespace LogViewerStart {

QString PrepareDataPath() {
  const QString folder = Library::GetSpecialFolder(Library::kCommonAppData);
  // Parents come before the folders inside them.
  Library::MakeDir(folder + "/wandorel");
  Library::MakeDir(folder + "/wandorel/LogFiles");
  Library::MakeDir(folder + "/wandorel/Data");
  return folder + "/wandorel/Data";
}

}  // namespace LogViewerStart
