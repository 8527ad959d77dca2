// The unit data of the main window: slots of the enabled units, their data points and the
// reload of everything.
#include <QDate>
#include <QLabel>
#include <QTimer>

#include "beeper.h"
#include "data/link/link_formats.h"
#include "data/map_updating.h"
#include "data/merge.h"
#include "data/module1_data.h"
#include "data/projection.h"
#include "data/timeline/timeline_strip.h"
#include "data/unit_id.h"
#include "data/unit_menus.h"
#include "library.h"
#include "message_sink.h"
#include "run_error.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

const QDateTime kNoDataTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

void EmptySlot(int s) {
  Module1::DPs[static_cast<size_t>(s)] = Module1::EmptyDPs;
  Module1::CumDist[static_cast<size_t>(s)] = {0.0};
}

}  // namespace

// Rebuilds the slots from the checked menu entries. Slots count from 1 without gaps, so the
// per-slot lists start with a placeholder at element 0 and grow together, one element per checked
// unit; the strips are then recreated to match.
void formMain::EnumerateMUs() {
  Module1::Trace(QStringLiteral("EnumerateMUs begin..."));
  formMapUpdating::Show(QStringLiteral("Begin"));
  if (Module1::Closing) return;
  const std::vector<UnitMenuEntry> units = UnitMenus().entries ? UnitMenus().entries() : std::vector<UnitMenuEntry>{};
  Module1::MUDefinedCount = static_cast<int32_t>(units.size());

  Module1::MUCount = 0;
  // Indexed by menu position, with 0 for an unchecked entry; MUMenuIndex is the way back. With
  // entries 1 and 3 of three checked, MUSlot becomes 0, 1, 0, 2 and MUMenuIndex 0, 1, 3.
  Module1::MUSlot.assign(static_cast<size_t>(Module1::MUDefinedCount) + 1, 0);
  Module1::MUMenuIndex.assign(1, 0);
  Module1::EmptyDPs = DataPointArray();
  Module1::DPs.assign(1, DataPointArray());
  Module1::CumDist.assign(1, {0.0});
  Module1::IDList = QStringLiteral("D");
  Module1::MUIndex.clear();
  Module1::LastDataTime.assign(1, kNoDataTime);

  QStringList fitCaptions, leftOut;
  for (int i = 1; i <= Module1::MUDefinedCount; ++i) {
    const UnitMenuEntry& unit = units[static_cast<size_t>(i) - 1];
    if (!unit.checked) continue;
    const int s = ++Module1::MUCount;
    Module1::MUSlot[static_cast<size_t>(i)] = s;
    Module1::MUMenuIndex.push_back(i);
    Module1::DPs.push_back(Module1::EmptyDPs);
    Module1::CumDist.push_back({0.0});
    // Skips the flag character in front of the ID.
    const QString id = unit.tag.mid(1, 12);
    // An entry without a proper ID keeps its slot but stays out of the requests.
    if (IsUnitId(id))
      Module1::IDList += id;
    else
      leftOut.append(unit.tag);
    // A second enabled unit with the same ID keeps its slot, which no frame reaches.
    if (!Module1::MUIndex.contains(id)) Module1::MUIndex.insert(id, i);
    Module1::LastDataTime.push_back(kNoDataTime);
    fitCaptions.append(unit.caption);
  }
  ReportLeftOutUnits(leftOut);
  RebuildCursorControls();
  if (UnitMenus().setFitToUnitItems) UnitMenus().setFitToUnitItems(fitCaptions);

  // A folder not set yet names nothing: "*" alone would empty the working folder.
  for (const QString& folder : {Module1::TilesFolder, Module1::TilesZonesFolder})
    if (!folder.isEmpty()) Library::DeleteFiles(folder + QStringLiteral("*"));

  // Element 0 must exist here: size() - 1 is unsigned and would wrap on an empty list. The three
  // lists are kept at equal length.
  for (size_t i = picTime.size() - 1; i >= 1; --i) {
    // The pointer is a child of the data strip, which would delete it too, so it has to go first.
    delete Pointer[i];
    delete picData[i];
    delete picTime[i];
  }
  picTime.resize(1);
  picData.resize(1);
  Pointer.resize(1);
  for (int s = 1; s <= Module1::MUCount; ++s) {
    auto* time = new TimelineStrip(Module1::ToQColor(0xC0C0FF), frameTimeLine);
    auto* data = new TimelineStrip(Module1::ToQColor(0xC0E0FF), frameTimeLine);
    auto* pointer = new QLabel(data);
    pointer->resize(9, 18);
    // The slot number is captured by value, as s changes with each pass. Deleting the strip ends
    // the connection.
    connect(time, &TimelineStrip::PaintRequested, this, [this, s] { picTime_Paint(s); });
    picTime.push_back(time);
    picData.push_back(data);
    Pointer.push_back(pointer);
    pointer->setVisible(true);
    time->SetInView(false);  // the layout shows the rows in view
    data->SetInView(false);
  }

  if (frameTimeLine) {
    const bool shown = !UnitMenus().timelineChecked || UnitMenus().timelineChecked();
    // 21 pixels per row and 20 more: three units give a height of 83. A missing timelineChecked
    // function counts as checked, and an unchecked timeline gets height 0.
    frameTimeLine->setGeometry(0, WB ? WB->height() : 0, width(), shown ? Module1::MUCount * 21 + 20 : 0);
  }
  Timeline_Resize();
  Module1::Trace(QStringLiteral("...end EnumerateMUs"));
}

void formMain::ReportLeftOutUnits(const QStringList& leftOut) {
  // Said once: a reload with the same list does not ask again.
  if (leftOut == Module1::LeftOutUnits) return;
  // An empty list is stored as well, so units that are left out again after a good reload are
  // reported again.
  Module1::LeftOutUnits = leftOut;
  if (leftOut.isEmpty()) return;
  const QString text = LinkFormats::LeftOutUnitsMessage(leftOut);
  // Queued, so that the message appears only after control is back in the event loop and not in
  // the middle of the enumeration. The text is copied into the lambda because the local is gone by
  // then.
  QMetaObject::invokeMethod(
      this, [text] { ShowMessage(text, QStringLiteral("wandorel")); }, Qt::QueuedConnection);
}

// Relies on MUCount and the slot lists of the last enumeration, so MapReload calls it before
// EnumerateMUs resets them.
void formMain::ClearUnitData() {
  for (int s = 1; s <= Module1::MUCount; ++s) EmptySlot(s);
  Module1::BlueRingPoints = LongArray2D(1, 2, 0, 0);
  Module1::RedRingPoints = LongArray2D(1, 2, 0, 0);
  Module1::RenderTiles();
}

void formMain::MapReload() {
  Module1::Trace(QStringLiteral("MapReload begin..."));
  Beep();
  Module1::DataBusy = false;
  ClearUnitData();
  EnumerateMUs();
  Form_Resize();
  // Comes after EnumerateMUs, when the slots and IDList are already those of the new selection.
  ConnectServerLink();
  Module1::Trace(QStringLiteral("...end MapReload"));
}

void formMain::ProjectDataPoints(DataPointArray& Points) {
  for (DataPoint& p : Points.Points()) {
    // Before projection x holds the latitude and y the longitude. Both results are computed before
    // either field is written, as each one needs the other's field.
    const int32_t x = Module1::LongitudeToX(p.y);
    const int32_t y = Module1::LatitudeToY(p.x);
    p.x = x;
    p.y = y;
  }
}

// NewDPs is projected in place, so the caller's array holds map coordinates afterwards and must
// not be passed in a second time.
void formMain::MergeDataPoints(DataPointArray& NewDPs, int Slot) {
  if (Slot < 1 || Slot > Module1::MUCount) throw RunError(kErrIndexOutOfRange);
  ProjectDataPoints(NewDPs);
  UnitData::MergeInto(Module1::DPs[static_cast<size_t>(Slot)], Module1::CumDist[static_cast<size_t>(Slot)],
                      NewDPs.Points());
}
