/*
 * Looks up a slot's data point for a timeline step, and puts the shared unit, timeline and retry
 * state back to its starting values.
 */
#include "data/module1_data.h"

#include "data/timeline/timeline_columns.h"
#include "run_error.h"
#include "shell/module1.h"

namespace Module1 {

int32_t TimelineDPIndex(int slot, int step) {
  // The size check matters after ResetData, which leaves MUCount alone but cuts DPs to one
  // element: slot 1 is then refused even if MUCount still admits it.
  if (slot < 1 || slot > MUCount || slot >= static_cast<int>(DPs.size())) throw RunError(kErrIndexOutOfRange);
  return TimelineSteps.IndexOf(DPs[static_cast<size_t>(slot)], step);
}

int TimelineDPSteps() { return TimelineSteps.K(); }

void ResetData() {
  MUDefinedCount = 0;
  // One element remains, not none, because slots count from 1.
  MUSlot.assign(1, 0);
  MUMenuIndex.assign(1, 0);
  DPs.assign(1, DataPointArray());
  EmptyDPs = DataPointArray();
  CumDist.assign(1, {0.0});
  FirstFitDone = false;
  LatestX = LatestY = 0;
  LatestLat = LatestLon = 0.0;
  ConnectTimeoutMs = 20000;
  LookupTimeoutMs = 10000;
  ReplyTimeoutMs = 120000;
  BatchEndSpacingMs = 500;
  LeftOutUnits.clear();
  RetryAnswer.clear();
  RetryErrorCount = 0;
  RetryTickMs = 94;
  RowWidthTw = RowHeightTw = RowW = RowH = 0;
  RowDC.clear();
  TimelineStart = {};
  TimelineSteps = {};
  TimelineHitMap = {};
  TimelineRowColumns.clear();
  DTPChanged = false;
  CurrentDTP = 0;
}

}  // namespace Module1
