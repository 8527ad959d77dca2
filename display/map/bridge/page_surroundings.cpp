// What the bridge touches of the shell's windows and settings.
#include "map/module1_map.h"

namespace Module1 {

void HidePageOverlays() {}

}  // namespace Module1
