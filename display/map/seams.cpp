// Members of the map and zone code that other folders call, not written yet. Each moves to its
// own file when it is built.
#include "map/module1_map.h"
#include "shell/form_main.h"
#include "shell/module1.h"
