#pragma once
// The zone alert check: is a position in alert state under the nested zones of the zone file?
//
// The state starts from the type line (false under "Alerted", true otherwise) and flips at every
// containing zone along one path down the tree, following the first containing zone at each
// level. Positions are projected onto the Web-Mercator unit square first.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "zone_bounds.h"
#include "zone_file.h"

// The even-odd rule on the unit square for an outline of n vertices (closed from the last to
// the first), the one test of every zone check.
bool InsideOutline(const double* x, const double* y, size_t n, double px, double py);

struct ZoneNode {
  bool isRoot = true;
  ZoneEntry zone;
  QString zoneId;            // display only: four hex digits from "2000" in steps of 8
  std::vector<double> x, y;  // vertices on the unit square
  ZoneBounds box;            // tested before any projection
  std::vector<std::unique_ptr<ZoneNode>> children;

  ZoneNode() = default;
  ZoneNode(const ZoneNode&) = delete;
  ZoneNode& operator=(const ZoneNode&) = delete;
  ~ZoneNode();
};

class AlertCheck {
 public:
  // Display: numbers the zones and reports DeepestID / DeepestName. Server: neither.
  enum class Variant { Display, Server };

  // An empty path means <common app data>/wandorel/ZoneMenus.txt, found at the first check.
  AlertCheck(Variant variant, QString zoneFilePath = {});

  // Loads the zone file first when Loaded is false. Without a zone file (or before one could be
  // read) there are no zones and no position is in alert.
  bool IsAlert(double lat, double lon);

  static double LonToUnitX(double lon);
  static double LatToUnitY(double lat);

  void SetZoneFile(const QString& path) { zoneFilePath_ = path; }
  const QString& ZoneFile() const { return zoneFilePath_; }
  const ZoneNode* ZoneTree() const { return tree_.get(); }
  // On by default; off only to compare the plain walk with the boxed one.
  void SetBoxesUsed(bool used) { boxesUsed_ = used; }

  // A file that cannot be read stops the load with the zones read so far (a type line other
  // than "Alerted" or "Non-Alert" reads as no zones at all); the text of that
  // failure stays here until the next load and is handed once to the handler, if one is set.
  // A nesting level that does not fit also shows "Internal Error 9703: NestingLevel = <n>"
  // (with a handler set, that text goes to the handler alone).
  const QString& LoadError() const { return loadError_; }
  void SetLoadErrorHandler(std::function<void(const QString&)> handler) { onLoadError_ = std::move(handler); }

  // Outputs of the last check.
  QString ChainText;    // descriptions of the containing zones, outermost first, each + CR LF
  QString DeepestID;    // display only; emptied by each check
  QString DeepestName;  // display only; kept when no zone contains the point
  // Cleared by the display's zone editor after it rewrites the file, so the next check reloads.
  bool Loaded = false;
  QString TypeLine;

 private:
  void LoadZoneTree();
  void BuildZoneLevel(ZoneFileReader& reader, ZoneEntry first);
  std::unique_ptr<ZoneNode> MakeNode(ZoneEntry zone);
  void CheckZoneNode(const ZoneNode& root);
  bool PointInZone(const ZoneNode& node);
  void ProjectPoint();
  void ReportLoadError(const QString& text);

  Variant variant_;
  QString zoneFilePath_;
  std::unique_ptr<ZoneNode> tree_;
  int zoneCounter_ = 0;
  double lat_ = 0, lon_ = 0;  // the position of the check under way
  double px_ = 0, py_ = 0;
  bool projected_ = false;
  bool boxesUsed_ = true;
  bool alertFlag_ = false;
  QString loadError_;
  std::function<void(const QString&)> onLoadError_;
};
