/*
 * Answers the requests of the map page. Route picks by path: the page is built anew for each
 * request from a Qt resource with the base tile templates written into it, its scripts come from
 * the same resources, and library files and tiles are read from folders on disk. Disk paths pass
 * through ContainedFile, which decodes them and holds them below their root; a refused path and a
 * missing file both end as 404.
 */
#include "map_site.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "site_server.h"

namespace {

QByteArray Resource(const QString& name) {
  QFile file(QStringLiteral(":/site/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ContentTypeOf(const QString& path) {
  if (path.endsWith(QLatin1String(".js"))) return "text/javascript; charset=utf-8";
  if (path.endsWith(QLatin1String(".css"))) return "text/css; charset=utf-8";
  if (path.endsWith(QLatin1String(".png"))) return "image/png";
  if (path.endsWith(QLatin1String(".svg"))) return "image/svg+xml";
  if (path.endsWith(QLatin1String(".map"))) return "application/json";
  return "application/octet-stream";
}

HttpResponse NotFound() { return HttpResponse{404, "text/plain; charset=utf-8", "not found\r\n", {}, false}; }

HttpResponse FileAnswer(const QString& root, const QByteArray& rest) {
  const QString file = MapSite::ContainedFile(root, rest);
  QFile source(file);
  if (file.isEmpty() || !source.open(QIODevice::ReadOnly)) return NotFound();
  return HttpResponse{200, ContentTypeOf(file), source.readAll(), {}, false};
}

}  // namespace

QString MapSite::ContainedFile(const QString& root, const QByteArray& encodedPath) {
  if (root.isEmpty()) return {};
  const QString path = QUrl::fromPercentEncoding(encodedPath);
  // The parts are checked after decoding, so "%2e%2e" is seen here as "..".
  for (const QString& part : path.split(QLatin1Char('/')))
    if (part == QLatin1String("..") || part.contains(QLatin1Char('\\')) || part.contains(QChar(0))) return {};
  const QString rootPath = QFileInfo(root).canonicalFilePath();
  const QFileInfo info(rootPath + QLatin1Char('/') + path);
  // A root that does not exist has an empty canonical path. Without the test for it, the joined
  // name would be "/" plus the path, counted from the top of the file system.
  if (rootPath.isEmpty() || !info.exists() || !info.isFile()) return {};
  const QString canonical = info.canonicalFilePath();
  // Links are resolved by now, so a link that leads out of root fails here. The added "/" keeps
  // the root "/a/tiles" from matching "/a/tiles2/x".
  return canonical.startsWith(rootPath + QLatin1Char('/')) ? canonical : QString();
}

QByteArray MapSite::Page() const {
  QByteArray page = Resource(QStringLiteral("index.html"));
  QJsonObject base;
  for (auto it = options_.baseTiles.begin(); it != options_.baseTiles.end(); ++it) base.insert(it.key(), it.value());
  // A template given by URL wins; a folder only fills in a type that has none yet.
  if (!options_.baseTilesDir.isEmpty())
    for (const char* type : {"Map", "Satellite", "Hybrid", "Terrain"})
      if (!base.contains(type) && QFileInfo(options_.baseTilesDir + QLatin1Char('/') + type).isDir())
        base.insert(type, QStringLiteral("/basetiles/%1/{z}/{x}/{y}.png").arg(type));
  QByteArray script;
  if (!base.isEmpty()) {
    // "</" could end the script element early.
    const QByteArray json = QJsonDocument(base).toJson(QJsonDocument::Compact).replace("</", "<\\/");
    script = "<script>window.WandorelBase = " + json + ";</script>";
  }
  // With no template at all, script is empty and the marker simply disappears.
  return page.replace("<!--BASE-->", script);
}

// An empty result leaves the path to the caller's other routes, while a missing file under
// /leaflet/ or /basetiles/ is a final 404.
std::optional<HttpResponse> MapSite::Route(const HttpRequest& request) const {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  const QByteArray& path = request.path;
  if (path == "/fullscreen/index.php") return HttpResponse{200, "text/html; charset=utf-8", Page(), {}, false};
  for (const char* script : {"map_page.js", "page_messages.js"})
    if (path == QByteArray("/fullscreen/") + script)
      return HttpResponse{200, ContentTypeOf(QStringLiteral(".js")), Resource(QLatin1String(script)), {}, false};
  if (path.startsWith("/leaflet/")) return FileAnswer(options_.leafletDir, path.mid(9));
  if (path.startsWith("/basetiles/")) return FileAnswer(options_.baseTilesDir, path.mid(11));
  return std::nullopt;
}
