// Members of the unit data and timeline code that other folders call, not written yet, and
// the timeline's hooks that the timeline interaction fills. Each moves to its own file when it
// is built.
#include "map/module1_map.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

