#include "zone_shapes.h"

ZoneShapes::ZoneShapes(const AlertCheck& loaded) {
  const ZoneNode* root = loaded.ZoneTree();
  if (!root) return;
  hasTree_ = true;
  startsInAlert_ = loaded.TypeLine != QLatin1String("Alerted");
  // Depth-first in file order without recursion, so a deep file needs no deep stack: the open
  // path stands in for the nested calls.
  struct Open {
    const ZoneNode* node;
    int32_t place;      // -1 for the root
    size_t next;        // the child to place next
    int32_t lastChild;  // the place of the child placed last, -1 before the first
  };
  std::vector<Open> path{{root, -1, 0, -1}};
  while (!path.empty()) {
    Open& open = path.back();
    if (open.next == open.node->children.size()) {
      path.pop_back();
      continue;
    }
    const ZoneNode& node = *open.node->children[open.next++];
    const auto place = int32_t(zones_.size());
    Zone zone;
    zone.firstVertex = uint32_t(x_.size());
    zone.vertexCount = uint32_t(node.x.size());
    zone.box = node.box;
    zones_.push_back(zone);
    x_.insert(x_.end(), node.x.begin(), node.x.end());
    y_.insert(y_.end(), node.y.begin(), node.y.end());
    if (open.lastChild >= 0)
      zones_[size_t(open.lastChild)].nextSibling = place;
    else if (open.place < 0)
      firstTop_ = place;
    else
      zones_[size_t(open.place)].firstChild = place;
    open.lastChild = place;
    path.push_back({&node, place, 0, -1});
  }
  zones_.shrink_to_fit();
  x_.shrink_to_fit();
  y_.shrink_to_fit();
}

int ZoneShapes::PlaceOf(const AlertCheck& loaded, const QString& zoneId) {
  const ZoneNode* root = loaded.ZoneTree();
  if (!root) return -1;
  std::vector<const ZoneNode*> pending;
  auto pushChildren = [&](const ZoneNode& node) {
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) pending.push_back(it->get());
  };
  pushChildren(*root);
  for (int place = 0; !pending.empty(); ++place) {
    const ZoneNode* node = pending.back();
    pending.pop_back();
    if (node->zoneId == zoneId) return place;
    pushChildren(*node);
  }
  return -1;
}

// The walk of AlertCheck::IsAlert: at each level the first zone that contains the point is
// followed, and every zone followed flips the state.
ZoneShapes::Answer ZoneShapes::Check(double lat, double lon) const {
  Answer answer;
  if (!hasTree_) return answer;
  answer.alert = startsInAlert_;
  double px = 0, py = 0;
  bool projected = false;
  for (int32_t place = firstTop_; place >= 0;) {
    const Zone& zone = zones_[size_t(place)];
    if (Contains(zone, lat, lon, &px, &py, &projected)) {
      answer.alert = !answer.alert;
      answer.deepest = place;
      place = zone.firstChild;
    } else {
      place = zone.nextSibling;
    }
  }
  return answer;
}

bool ZoneShapes::Contains(const Zone& zone, double lat, double lon, double* px, double* py, bool* projected) const {
  if (zone.vertexCount == 0 || !zone.box.Holds(lat, lon)) return false;
  if (!*projected) {
    *px = AlertCheck::LonToUnitX(lon);
    *py = AlertCheck::LatToUnitY(lat);
    *projected = true;
  }
  return InsideOutline(x_.data() + zone.firstVertex, y_.data() + zone.firstVertex, zone.vertexCount, *px, *py);
}
