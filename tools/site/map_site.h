#pragma once
// The site's map page and what it loads, all from this site:
//   GET /fullscreen/index.php[?X=..&Y=..]  the page (form "Form1" with the display's 20 fields)
//   GET /fullscreen/map_page.js, page_messages.js   its scripts
//   GET /leaflet/<file>                     the map library, from leafletDir
//   GET /basetiles/<type>/<z>/<x>/<y>.png   base map tiles, from baseTilesDir when one is set
// Files are served only from inside their folder: a path with a ".." part (encoded or not) or
// one that resolves outside the folder answers 404. Without base tile options the page draws a
// plain background and refers to no other address.
#include <QMap>
#include <QString>
#include <optional>

#include "http_request.h"

struct HttpResponse;

class MapSite {
 public:
  struct Options {
    QString leafletDir = QStringLiteral("/usr/share/javascript/leaflet");
    QMap<QString, QString> baseTiles;  // map type ("Map", "Satellite", ...) -> tile URL template
    QString baseTilesDir;              // <dir>/<type>/<z>/<x>/<y>.png
  };

  explicit MapSite(Options options) : options_(std::move(options)) {}

  // The answer to a GET of the map page's paths; none for other paths.
  std::optional<HttpResponse> Route(const HttpRequest& request) const;

  // The page as served: the base tile templates in force written into it.
  QByteArray Page() const;
  // The file below root that path names, or "" when it is not a regular file inside root.
  static QString ContainedFile(const QString& root, const QByteArray& encodedPath);

 private:
  Options options_;
};
