#pragma once
// The benchmark's load: units played over plain non-blocking sockets by a few threads, one
// packet in flight a unit, the next sent as soon as the answer is in. Unlike the event-loop
// simulator it is not the bottleneck, so the figures measure the peer.
#include <QList>
#include <cstdint>

#include "unit_simulator.h"

struct BurstStats {
  int64_t acknowledged = 0;
  int64_t records = 0;
  int64_t retransmissions = 0;
  int64_t elapsedMs = 0;
};

// Runs options.durationMs, or until every unit has sent its plan's packets when the plan has
// a number of them; units are spread over `threads` threads.
BurstStats RunBurstClient(const SimulatorOptions& options, int threads);
