#pragma once
// The map's "Map Updating" notice window, as the unit data and the timeline use it.
#include "map/geometry/map_updating_window.h"
