// The zone commands: a zone menu's items, run from the main window's MessageLoopTimer once the
// popup menu has closed, and the three fixed items of "&Zones".
#include <QApplication>
#include <QFile>
#include <QTimer>

#include "alert_check.h"
#include "data/beenhere/form_been_here.h"
#include "library.h"
#include "map/zones/form_zone_options.h"
#include "map/zones/module1_zones.h"
#include "map/zones/zone_support.h"
#include "message_sink.h"
#include "shell/form_main.h"
#include "shell/menu_item.h"
#include "shell/module1.h"

using namespace ZoneSupport;

namespace {

// Creates the timer on first use, with the form as its owner, and connects it just that once. It
// is a single shot of 1 ms, so it fires again only when somebody starts it.
QTimer& MessageLoopTimerOf(formMain& form) {
  if (!form.MessageLoopTimer) {
    form.MessageLoopTimer = new QTimer(&form);
    form.MessageLoopTimer->setInterval(1);
    form.MessageLoopTimer->setSingleShot(true);
    QObject::connect(form.MessageLoopTimer, &QTimer::timeout, &form, [&form] { form.MessageLoopTimer_Timer(); });
  }
  return *form.MessageLoopTimer;
}

// The commands that change the file wait for a loaded tree and for the pending shape.
bool MayChangeZones() {
  if (!Module1::ZonesLoaded) {
    Message(QStringLiteral("The zones are not loaded yet."));
    return false;
  }
  // A target that is not empty marks a shape still being drawn. Starting another would overwrite
  // that target and its vertices; a reload clears it.
  if (!Module1::EditZoneID.isEmpty()) {
    Message(QStringLiteral("Finish or cancel the zone being drawn first."));
    return false;
  }
  return true;
}

bool MayAddZone() {
  if (!MayChangeZones()) return false;
  // ZoneCount covers the zones of all levels, so subzones use up the limit too. The message spells
  // the limit out and has to change together with kMaxZoneMenus.
  if (Module1::ZoneCount >= Module1::kMaxZoneMenus) {
    Message(QStringLiteral("No more than 1024 zones can be defined."));
    return false;
  }
  return true;
}

// With the hook set no dialog is built, and the hook's answer is treated just like the dialog's.
QString ExecuteOptions(const QString& mode) {
  return Module1::ZoneHooks.executeOptions ? Module1::ZoneHooks.executeOptions(mode)
                                           : ZoneOptionsDialog().Execute(mode);
}

void ShowPopupItems(bool finishAndDelete) {
  const ZoneMenuParts m = ZoneMenusNow();
  for (MenuItem* item : {m.popupCancel, m.popupSeparator})
    if (item) item->SetVisible(true);
  // When adding, Finish and Delete Vertex are left as they are, since there is no shape yet to
  // finish or take a vertex from.
  if (finishAndDelete)
    for (MenuItem* item : {m.popupFinish, m.popupDeleteVertex})
      if (item) item->SetVisible(true);
}

// The page draws (or edits) the shape; its answer saves it with the pending action and target.
void StartShape(const QString& target, const QString& field, const QString& value, bool editing) {
  ShowPopupItems(editing);
  // The target and the empty arrays must be in place before the page field is written, because
  // that write sets the page to work and its answer is saved with them. ZoneAction is not set
  // here; callers set it first.
  Module1::EditZoneID = target;
  Module1::ZoneEditing = true;
  Module1::ZoneLat.clear();  // the shape is exactly what the page sends back
  Module1::ZoneLon.clear();
  WritePageField(field, value);
}

// Follows a path of numbers counted from 1: "1.2" is the root's children[0], then that node's
// children[1]. A part that is no number converts to 0 and gives null, as does one past the end.
// The node belongs to ZoneTree and is gone after the next load.
const ZoneTreeNode* FindZone(const QString& path) {
  const ZoneTreeNode* node = Module1::ZoneTree.get();
  for (const QString& part : path.split(QLatin1Char('.'))) {
    const int index = part.toInt() - 1;
    if (!node || index < 0 || size_t(index) >= node->children.size()) return nullptr;
    node = node->children[size_t(index)].get();
  }
  return node;
}

// Reports a refusal itself, so a caller simply stops on false.
bool AskDelete(const QString& text) {
  if (ShowMessage(text, QStringLiteral("Delete Zone"), MsgButtons::OkCancel, MsgIcon::Question) == MsgAnswer::Ok)
    return true;
  Message(QStringLiteral("Delete canceled"));
  return false;
}

}  // namespace

namespace Module1 {

// Queues a command without running it: true means the number was found, not that anything has been
// done. Only the low 16 bits count, so 8220 becomes the key "201C".
bool MyWindowProc(int command) {
  // Cleared before the lookup, so a command still waiting is dropped even when the new number is
  // unknown.
  ZoneCmd.reset();
  const auto it = ZoneCommands.constFind(Library::HexPad(command & 0xFFFF, 4));
  if (it == ZoneCommands.constEnd()) return false;
  ZoneCmd = *it;
  if (formMain* form = MainForm()) MessageLoopTimerOf(*form).start();
  return true;
}

}  // namespace Module1

void formMain::MessageLoopTimer_Timer() {
  using namespace Module1;
  // The command runs once the popup menu's loop is over, never from inside it.
  if (QApplication::activePopupWidget()) {
    // Tries again in 1 ms, for as long as a popup stays open.
    MessageLoopTimerOf(*this).start();
    return;
  }
  MessageLoopTimerOf(*this).stop();
  if (!ZoneCmd) return;
  // A copy, because a reload during the command resets ZoneCmd and clears ZoneCommands. The
  // reference to the action points into this copy.
  const ZoneCommand command = *ZoneCmd;
  const QString& action = command.action;
  const bool changes =
      action == QLatin1String("Add") || action == QLatin1String("Del") || action == QLatin1String("Mod");
  // A refused change returns before ZoneAction is set, so the action of the shape being drawn is
  // kept.
  if (changes && !(action == QLatin1String("Add") ? MayAddZone() : MayChangeZones())) return;
  ZoneAction = action;
  if (action == QLatin1String("Add")) {
    const QString result = ExecuteOptions(QStringLiteral("Add"));
    if (result == QLatin1String("Edit Shape")) {
      // For an add the path names the parent: "X.1" puts the new zone under zone 1. For an edit or
      // a delete the same form names the zone itself.
      StartShape(QStringLiteral("X.") + command.path, QStringLiteral("TxtZN"), QStringLiteral(" "), false);
    } else if (result.isEmpty() || result == QLatin1String("Cancel")) {
      Message(QStringLiteral("Zone add canceled"));
    } else {
      Message(QStringLiteral("Internal Error 9336"));
    }
  } else if (action == QLatin1String("Del")) {
    if (AskDelete(QStringLiteral("Are you sure you want to delete this (sub)zone and all subzones under it?")))
      SaveZones(QStringLiteral("Del"), QStringLiteral("X.") + command.path);
  } else if (action == QLatin1String("Mod")) {
    // After a load these globals hold the values of the last zone in the file, so the dialog needs
    // those of the chosen zone put in first.
    if (const ZoneTreeNode* zone = FindZone(command.path)) {
      ZoneAux = zone->record.aux;
      DaysMask = zone->record.daysMask;
      StartHHMM = zone->record.startHHMM;
      EndHHMM = zone->record.endHHMM;
    }
    const QString result = ExecuteOptions(QStringLiteral("Mod"));
    if (result == QLatin1String("Edit Shape")) {
      // The page knows zones by their serial in the list it was sent, not by path or command
      // number.
      StartShape(QStringLiteral("X.") + command.path, QStringLiteral("TxtZE"), QString::number(command.serial), true);
    } else if (result.isEmpty() || result == QLatin1String("Cancel")) {
      Message(QStringLiteral("Zone edit canceled"));
    } else {
      Message(QStringLiteral("Internal Error 9337"));
    }
  } else if (action == QLatin1String("Zoom")) {
    if (ZoneHooks.fitToBox) {
      ZoneHooks.fitToBox(command.box);
    } else {
      FitToBox(command.box, false);
    }
  } else if (action == QLatin1String("Been")) {
    const int number = command.key.toInt(nullptr, 16);
    // Clearing the low three bits gives the first number of the zone's block of eight: 200E
    // becomes "2008".
    const QString zoneId = Library::HexPad(number & ~7, 4);
    if (ZoneHooks.openBeenHere) {
      ZoneHooks.openBeenHere(zoneId, command.description);
    } else {
      OpenBeenHereForZone(zoneId, command.description);
    }
  }
}

void formMain::mnuZonesAdd_Click() {
  if (!MayAddZone()) return;
  Module1::ZoneAction = QStringLiteral("Add");
  const QString result = ExecuteOptions(QStringLiteral("Add"));
  if (result.isEmpty() || result == QLatin1String("Cancel")) {
    Message(QStringLiteral("Zone add canceled"));
  } else if (result == QLatin1String("Edit Shape")) {
    // A bare "X", with no path behind it, makes the new zone a top-level one.
    StartShape(QStringLiteral("X"), QStringLiteral("TxtZN"), QStringLiteral(" "), false);
  } else {
    Message(QStringLiteral("Internal error 2778"));
  }
}

void formMain::mnuZonesDeleteAllZones_Click() {
  if (!MayChangeZones()) return;
  if (!AskDelete(QStringLiteral("Are you sure you want to delete all zones and their subzones?"))) return;
  // The empty file replaces the old one in one step: no reader ever finds the file missing.
  if (!KeepDamagedFile()) return;
  QString error;
  // On a failed write the function returns before the reload, so the tree and menus go on showing
  // the zones as loaded.
  if (!SaveZoneFile(Module1::ZoneFile, QStringLiteral("Alerted"), {}, &error)) return FileFailure(error);
  // Set here as well as in LoadZones, which can return on a file that cannot be read before it
  // gets that far.
  Module1::DisplayAlertCheck().Loaded = false;
  LoadZones();
}

void formMain::mnuZonesChange_Click() {
  using namespace Module1;
  if (!MayChangeZones()) return;
  // Swapping the two names turns every level over, since the types alternate downwards from the
  // top one. The save then writes the new type, with "Dummy" as a target that matches no zone.
  std::swap(ZoneType[kTopZoneType], ZoneType[kOtherZoneType]);
  SaveZones(QStringLiteral("Add"), QStringLiteral("Dummy"));
}
