/*
 * Fills the picture column by column from the packet maps, with a pause for events after each,
 * during which a restart or stop can be requested.
 */
#include "log_drawing.h"

#include "library.h"
#include "packet_map_file.h"

LogDrawing::LogDrawing(QString dataPath, QStringList unitIds)
    : dataPath_(std::move(dataPath)), unitIds_(std::move(unitIds)), picture_(unitIds_.size()) {}

void LogDrawing::DrawAll(const std::function<void()>& letEventsRun) {
  if (drawing_) {
    restart_ = true;
    return;
  }
  drawing_ = true;
  restart_ = false;
  // Clears the flag on an exception too; left set, it would turn later calls into mere restart
  // requests.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{drawing_};

  for (int unit = 1; unit <= unitIds_.size() && !stopped_; ++unit) {
    DrawUnitLog(unit);
    if (letEventsRun) letEventsRun();
    if (restart_) {
      restart_ = false;
      // The loop's increment makes this unit 1.
      unit = 0;
    }
  }
}

void LogDrawing::DrawUnitLog(int unit) {
  if (unit < 1 || unit > unitIds_.size()) return;
  const QString& unitId = unitIds_[unit - 1];
  Library::MakeDir(PacketMapFolder(dataPath_, unitId));
  picture_.DrawUnitLog(unit, ReadPacketMap(PacketMapPath(dataPath_, unitId)).dispositions);
}
