/*
 * Turns a request for a tile address into the bytes of one PNG file. Register declares the scheme,
 * Install attaches a Handler to a profile, and requestStarted passes the requested path through
 * AllowedFile before it opens anything. The folders and files served are looked up again for each
 * request, so a changed tile folder counts from the next request on.
 */
#include "map/scheme/tile_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "map/zone_look.h"
#include "shell/display_services.h"
#include "shell/module1.h"

namespace TileScheme {

void Register() {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  // Not local: an http page may show its images; CORS-enabled for pages that ask.
  scheme.setFlags(QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void Install(QWebEngineProfile* profile) {
  // A second call for the same profile does nothing; the handler is the profile's child and is
  // deleted with it.
  if (!profile || profile->urlSchemeHandler(kScheme)) return;
  profile->installUrlSchemeHandler(kScheme, new Handler(profile));
}

QString AllowedFile(const QString& path, const QStringList& folders, const QStringList& files) {
  if (path.isEmpty() || path.split(QLatin1Char('/')).contains(QLatin1String(".."))) return {};
  const QFileInfo info(path);
  if (!info.isAbsolute() || !info.exists() || !info.isFile() || info.suffix() != QLatin1String("png")) return {};
  const QString canonical = info.canonicalFilePath();
  for (const QString& file : files)
    if (!file.isEmpty() && QFileInfo(file).canonicalFilePath() == canonical) return canonical;
  for (const QString& folder : folders) {
    // An unset or missing folder must be skipped: its empty root plus "/" would match every
    // absolute path.
    const QString root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    // The added slash keeps sibling folders apart: root /data/Tiles does not match
    // /data/Tiles_Zones/a.png.
    if (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/'))) return canonical;
  }
  return {};
}

QStringList ServedFolders() { return {Module1::TilesFolder, Module1::TilesZonesFolder}; }

QStringList ServedFiles() {
  const QString program = Services().programFolder + QLatin1Char('/');
  QStringList files{program + QStringLiteral("blank_x.png")};
  for (const ZoneLook& look : ZoneLooks::kAll) files.append(program + QLatin1String(look.tileImage));
  return files;
}

void Handler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QString file = AllowedFile(job->requestUrl().path(QUrl::FullyDecoded), ServedFolders(), ServedFiles());
  if (file.isEmpty()) return job->fail(QWebEngineUrlRequestJob::RequestDenied);
  QFile source(file);
  if (!source.open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
  // The job owns the buffer, which must outlive this function because the engine reads from it
  // after reply returns.
  auto* buffer = new QBuffer(job);
  buffer->setData(source.readAll());
  buffer->open(QIODevice::ReadOnly);
  job->reply("image/png", buffer);
}

}  // namespace TileScheme
