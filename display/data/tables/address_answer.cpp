// The map page's answer with the street address of the clicked place: both windows that show
// it get it, loaded unshown when they are not open yet.
#include "data/beenhere/form_been_here.h"
#include "data/tables/form_closest_dp.h"
#include "map/module1_map.h"

namespace Module1 {

void SetReverseGeoCodeCaptions(const QString& Text) {
  ClosestDP().lblReverseGeoCode->setText(Text);
  BeenHere().SetReverseGeoCode(Text);
}

}  // namespace Module1
