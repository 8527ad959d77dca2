// The unit editor on 9999 units and the secure hotspot editor on 9999 entries, offscreen: how
// long opening, Delete Row 1, Add Row and Apply (with the menu rebuilt from the stored list)
// take. Prints one line per figure.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "list_settings.h"
#include "message_sink.h"
#include "settings_store.h"
#include "shell/display_services.h"
#include "shell/editors/form_mobile_unit_edit.h"
#include "shell/editors/form_secure_hot_spots_edit.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"

namespace {

constexpr int kEntries = 9999;

// The work passed in calls processEvents() itself, so the time includes the repaints and other
// events that a click leaves behind.
template <class F>
double Millis(F work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

void Print(const char* what, double ms, double targetMs) {
  std::printf("%-55s %9.1f ms  (target < %.0f ms)\n", what, ms, targetMs);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is being constructed, so this has to come
  // first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  // Both paths lie in the temporary folder and are set before InitSettings.
  qputenv("WANDOREL_COMMON_APPDATA", dir.path().toLocal8Bit());
  qputenv("WANDOREL_KEY_FILE", (dir.path() + "/secret.key").toLocal8Bit());
  Library::InitSettings(SettingsStore::Variant::Display);
  auto messages = std::make_shared<RecordingMessageSink>();
  messages->answer = MsgAnswer::No;
  SetMessageSink(messages);
  Services().workArea = [] { return QRect(0, 0, 1280, 800); };
  formMain owner;  // its LoadMobileUnits rebuilds the unit menu from the stored list

  QList<MobileUnitEntry> units;
  // Marks and names vary: 0 gives "-", "000000000000", "Unit #1"; 1 gives "X", "000000000001",
  // "Van 1"; 26 gives "X", "00000000001A", "Unit #27".
  for (int k = 0; k < kEntries; ++k)
    units.append({QLatin1Char(k % 3 ? 'X' : '-'), QString("%1").arg(k, 12, 16, QLatin1Char('0')).toUpper(),
                  k % 2 ? "Van " + QString::number(k) : "Unit #" + QString::number(k + 1)});

  formMobileUnit_Edit* editor = nullptr;
  Print("unit editor: open 9999 units, rows shown", Millis([&] {
          // The callback holds a reference to owner, which must therefore outlive the editor.
          editor = new formMobileUnit_Edit(units, {[&] { owner.LoadMobileUnits(); }, {}}, &owner);
          editor->Form_Load();
          editor->show();
          QApplication::processEvents();
        }),
        2000);
  // Row 1 is the dearest to delete, since all 9998 rows below it have to move up. Selecting it is
  // not timed.
  editor->SetCurrentRow(1);
  Print("unit editor: Delete Row 1 (9998 exchanges)", Millis([&] {
          editor->cmdDeleteRow->click();
          QApplication::processEvents();
        }),
        500);
  Print("unit editor: Add Row", Millis([&] {
          editor->cmdAddRow->click();
          QApplication::processEvents();
        }),
        50);
  // Takes a row off again, untimed: 9999 less the deleted row, plus the added one, less this one
  // leaves 9998 for Apply.
  editor->DeleteRow(editor->RowCount());
  Print("unit editor: Apply with the menu rebuild", Millis([&] {
          editor->cmdApply->click();
          QApplication::processEvents();
        }),
        1000);
  // The array holds one element more than there are units, hence the 1 taken off.
  std::printf("  (menu now holds %d units)\n", Mnu().mnuOptionsMUArray.Count() - 1);

  QList<SecureSSID> secure;
  // Each entry gets its own name and key; the largest product, 9998 * 7919 = 79,174,162, still
  // fits an int.
  for (int k = 0; k < kEntries; ++k)
    secure.append({"net" + QString::number(k), "WPA2", "key-" + QString::number(k * 7919), true, {}});
  auto* secureEditor = new formSecureHotSpots_Edit(secure, {}, &owner);
  // Loading and showing stay outside the timing here; only Apply is measured.
  secureEditor->Form_Load();
  secureEditor->show();
  Print("secure editor: Apply of 9999 entries with sealing", Millis([&] {
          secureEditor->cmdApply->click();
          QApplication::processEvents();
        }),
        1000);
  return 0;
}
