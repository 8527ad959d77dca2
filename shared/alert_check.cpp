#include "alert_check.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

#include "library.h"
#include "message_sink.h"

namespace {
constexpr int kFirstZoneId = 0x2000;
constexpr int kZoneIdStep = 8;
}  // namespace

AlertCheck::AlertCheck(Variant variant, QString zoneFilePath)
    : variant_(variant), zoneFilePath_(std::move(zoneFilePath)) {}

// Also the display's map projection (display/data/projection.cpp), which scales these to its
// integer world, rounded and clamped; here they stay unclamped doubles, the form in which the
// zone file's vertices are compared.
double AlertCheck::LonToUnitX(double lon) { return lon / 360 + 0.5; }

double AlertCheck::LatToUnitY(double lat) {
  const double phi = lat * 3.14159265358979 / 180;
  return 0.5 - std::log(std::tan(phi) + 1 / std::cos(phi)) / 6.28318530717958;
}

ZoneNode::~ZoneNode() {
  // Unlinks the subtree level by level so a deeply nested tree is not freed by deep recursion.
  std::vector<std::unique_ptr<ZoneNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<ZoneNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

bool AlertCheck::IsAlert(double lat, double lon) {
  if (!Loaded) {
    if (zoneFilePath_.isEmpty())
      zoneFilePath_ = Library::GetSpecialFolder(Library::kCommonAppData) + QStringLiteral("/wandorel/ZoneMenus.txt");
    LoadZoneTree();
    Loaded = true;
  }
  lat_ = lat;
  lon_ = lon;
  projected_ = false;
  ChainText.clear();
  if (variant_ == Variant::Display) DeepestID.clear();
  if (!tree_) return false;
  alertFlag_ = TypeLine != QLatin1String("Alerted");
  CheckZoneNode(*tree_);
  return alertFlag_;
}

void AlertCheck::ProjectPoint() {
  px_ = LonToUnitX(lon_);
  py_ = LatToUnitY(lat_);
  projected_ = true;
}

void AlertCheck::ReportLoadError(const QString& text) {
  loadError_ = text;
  if (onLoadError_) onLoadError_(text);
}

// A missing file leaves the tree and type line as they were; so does a file whose type line
// cannot be read or is neither of the two types. Any other first line would put every position
// outside the zones in alert, as "Non-Alert" does.
void AlertCheck::LoadZoneTree() {
  loadError_.clear();
  if (!QFileInfo::exists(zoneFilePath_)) return;
  ZoneFileReader reader({});
  QString typeLine;
  if (!reader.Load(zoneFilePath_) || !reader.ReadTypeLine(&typeLine)) {
    ReportLoadError(reader.Error());
    return;
  }
  if (typeLine != QLatin1String("Alerted") && typeLine != QLatin1String("Non-Alert")) {
    ReportLoadError(QStringLiteral("Zone file, line 1: the zone type is neither \"Alerted\" nor \"Non-Alert\""));
    return;
  }
  TypeLine = typeLine;
  zoneCounter_ = kFirstZoneId;
  tree_ = std::make_unique<ZoneNode>();
  if (reader.AtEnd()) return;
  ZoneEntry first;
  if (!reader.ReadZone(&first)) {
    ReportLoadError(reader.Error());
    return;
  }
  BuildZoneLevel(reader, std::move(first));
}

std::unique_ptr<ZoneNode> AlertCheck::MakeNode(ZoneEntry zone) {
  auto node = std::make_unique<ZoneNode>();
  node->isRoot = false;
  for (const ZoneVertex& v : zone.vertices) {
    node->x.push_back(LonToUnitX(v.lon));
    node->y.push_back(LatToUnitY(v.lat));
  }
  node->box = ZoneBounds::Around(zone.vertices);
  node->zone = std::move(zone);
  if (variant_ == Variant::Display) {
    node->zoneId = Library::HexPad(zoneCounter_, 4);
    zoneCounter_ += kZoneIdStep;
  }
  return node;
}

// Depth-first levels without recursion, so a deeply nested file cannot exhaust the stack: the
// path of open nodes stands in for the nested calls, its size being the current depth.
void AlertCheck::BuildZoneLevel(ZoneFileReader& reader, ZoneEntry current) {
  std::vector<ZoneNode*> path{tree_.get()};
  for (;;) {
    const int depth = int(path.size());
    const int level = current.nestingLevel;
    ZoneNode* node = path.back();
    if (level == depth + 1 && !node->children.empty()) {
      path.push_back(node->children.back().get());
    } else if (level == depth) {
      node->children.push_back(MakeNode(std::move(current)));
      if (reader.AtEnd()) return;
      if (!reader.ReadZone(&current)) {
        ReportLoadError(reader.Error());
        return;
      }
    } else if (level >= 1 && level < depth) {
      path.pop_back();
    } else {
      const QString text = QStringLiteral("Internal Error 9703: NestingLevel = ") + QString::number(level);
      // The data server checks inside its packet worker: a box there would hold the intake, so
      // its report goes to the handler (its log) when it has one. The display's handler is its
      // zone reader, which has shown the box already.
      if (!onLoadError_) ShowMessage(text, QCoreApplication::applicationName());
      ReportLoadError(text);
      return;
    }
  }
}

// Walks down one path: at each level the first child that contains the point is followed.
void AlertCheck::CheckZoneNode(const ZoneNode& root) {
  const ZoneNode* node = &root;
  for (;;) {
    const ZoneNode* next = nullptr;
    for (const auto& child : node->children) {
      if (PointInZone(*child)) {
        next = child.get();
        break;
      }
    }
    if (!next) return;
    ChainText += next->zone.description + QStringLiteral("\r\n");
    if (variant_ == Variant::Display) {
      DeepestID = next->zoneId;
      DeepestName = next->zone.description;
    }
    alertFlag_ = !alertFlag_;
    node = next;
  }
}

bool AlertCheck::PointInZone(const ZoneNode& node) {
  const size_t n = node.x.size();
  if (n == 0) return false;
  if (boxesUsed_ && !node.box.Holds(lat_, lon_)) return false;
  if (!projected_) ProjectPoint();
  return InsideOutline(node.x.data(), node.y.data(), n, px_, py_);
}

namespace {

// The edge counts when min(y1, y2) <= py < max(y1, y2) and it meets y = py at or left of px.
bool EdgeCrosses(double x1, double y1, double x2, double y2, double px, double py) {
  if (y1 == y2) return false;
  if (py == y1) return y2 > y1 && x1 <= px;
  if (py == y2) return y2 < y1 && x2 <= px;
  if (!((py > y1 && py < y2) || (py < y1 && py > y2))) return false;
  const double a = (px - x1) / (py - y1);
  const double b = (x2 - x1) / (y2 - y1);
  return y2 < y1 ? b >= a : b <= a;
}

}  // namespace

// The closing edge (last vertex to first) is tested first.
bool InsideOutline(const double* x, const double* y, size_t n, double px, double py) {
  if (n == 0) return false;
  bool inside = false;
  double prevX = x[n - 1], prevY = y[n - 1];
  for (size_t k = 0; k < n; ++k) {
    if (EdgeCrosses(prevX, prevY, x[k], y[k], px, py)) inside = !inside;
    prevX = x[k];
    prevY = y[k];
  }
  return inside;
}
