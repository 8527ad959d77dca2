#pragma once
// How many data files the server may keep open: the process's descriptor limit, less what is
// open once start-up has bound its sockets (one per unit, the display ports, the relay, the
// journal, the log) and a reserve for what opens for a while later (a display connection, the
// mail socket, a history reply's hour file, a log rotation, a replacement's temporary file, a
// folder listing).
#include <QString>

#include "run_error.h"

namespace DescriptorBudget {

inline constexpr int kReserve = 16;
// Below this many free descriptors after the sockets, no packet could be filed (a file and
// its folder, a replacement's temporary file and its folder; held files are let go as needed).
inline constexpr int kLeastFree = 4;

int Limit();    // the soft limit of open files
int OpenNow();  // descriptors open in this process
// The held-file limit for the store, at most maxHeld; throws RunError when the descriptors
// left after the sockets cannot file a packet.
int HeldFiles(int maxHeld);
// The start-up failure when the limit cannot hold what is named ("the 700 unit sockets").
RunError TooFewFor(const QString& what);

}  // namespace DescriptorBudget
