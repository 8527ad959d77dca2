#pragma once
// Module1 variables of the unit data, server link, data frame intake, timeline and pickers
// (the rest are in shell/module1.h, which the start-up sets).
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "data/data_point_array.h"
#include "data/timeline/timeline_tables.h"

namespace Module1 {

// ---- units and slots ----
inline int32_t MUDefinedCount = 0;
inline std::vector<int32_t> MUSlot{0};                     // menu index -> slot (0: disabled)
inline std::vector<int32_t> MUMenuIndex{0};                // slot -> menu index
inline std::vector<DataPointArray> DPs{DataPointArray()};  // per slot 1..MUCount
inline DataPointArray EmptyDPs;
inline std::vector<std::vector<double>> CumDist{{0.0}};  // per slot, miles along the track

// ---- data frame intake ----
inline bool FirstFitDone = false;
inline int32_t LatestX = 0;
inline int32_t LatestY = 0;
inline double LatestLat = 0.0;
inline double LatestLon = 0.0;
inline int32_t BatchEndSpacingMs = 500;  // least time from a batch's end to the next one's

// ---- server link ----
inline int32_t ConnectTimeoutMs = 20000;  // probe or data connection not made: error 10060
inline int32_t LookupTimeoutMs = 10000;   // relay lookup without a reply: relay error 10060
inline int32_t ReplyTimeoutMs = 120000;   // request sent, not a byte back: data error 10060
inline QStringList LeftOutUnits;          // enabled entries left out of the requests, as last reported

// ---- retry window ----
inline QString RetryAnswer;
inline int32_t RetryErrorCount = 0;  // prompts asked since the program started
inline int32_t RetryTickMs = 94;     // the countdown's tick

// ---- timeline ----
inline int32_t RowWidthTw = 0;
inline int32_t RowHeightTw = 0;
inline int32_t RowW = 0;
inline int32_t RowH = 0;
inline std::vector<QImage> RowDC;  // per slot 1..MUCount; empty while no unit is enabled
inline QDateTime TimelineStart;
inline TimelineStepTable TimelineSteps;
inline TimelineHitMapTable TimelineHitMap;

// ---- date pickers ----
inline bool DTPChanged = false;
inline int32_t CurrentDTP = 0;

// TimelineDPIndex(slot, step): the column in DPs(slot) of the slot's newest point at or
// before the step's time (steps 1..K, newest first), 0 when it has none. RunError 9 outside
// slots 1..MUCount and steps 0..K; step 0 reads 0.
int32_t TimelineDPIndex(int slot, int step);
// K, the number of distinct data point times at the last redraw.
int TimelineDPSteps();

// The first value of every variable above, for tests.
void ResetData();

}  // namespace Module1
