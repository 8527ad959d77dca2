#pragma once
// Registers the units of "Mobile Units" (entries "X"/"-", 12-digit ID, description, "~"):
// the walk stops at the 9999th entry or at an empty entry; the unit sockets, though, count
// every "~" of the list.
#include <QString>
#include <functional>

#include "server_state.h"

namespace UnitRegistry {

// Fills the tables; makeFolder is called with each unit's ID (its data folder). Throws
// RunError(5) for an ID that is not 12 hex digits or that is listed twice.
UnitTable Register(const QString& unitList, const Hash::HashKeys& keys,
                   const std::function<void(const QString&)>& makeFolder);

// Number of unit sockets: every "~" of the list.
int SocketCount(const QString& unitList);

}  // namespace UnitRegistry
