// wandorel_site: the web site of the system: base page, mail gateway, FAQ page, map page.
#include <sys/resource.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include "folders.h"
#include "site_server.h"
#include "tool_options.h"

// Turns the command line into SiteServer::Options, then runs the event loop until it ends. A bad
// option ends the program before the outbox folder is made or a port is opened.
int main(int argc, char** argv) {
  // Many connections at once (see SiteServer::Options): take every descriptor the system allows.
  struct rlimit limit;
  // The soft limit is raised as far as the hard one, which needs no privilege. A failure here is
  // not fatal: the site then runs with the limit it was started with.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("wandorel_site");

  QCommandLineParser parser;
  parser.setApplicationDescription("Web site: base page, mail gateway /sendmail.php, FAQ page, map page.");
  parser.addHelpOption();
  ToolOptions::AddListenOption(parser, "TCP", "127.0.0.1:18780");
  parser.addOption({"outbox", "File that every accepted mail is appended to (mbox form).", "path"});
  parser.addOption({"sendmail", "Also hand every mail to this sendmail program.", "path"});
  parser.addOption({"leaflet-dir", "Folder of the map library (leaflet.js, leaflet.css, images/).", "path",
                    "/usr/share/javascript/leaflet"});
  parser.addOption({"base-tiles",
                    "Base map tiles of one map type (Map, Satellite, Hybrid, Terrain) from a URL "
                    "template such as https://host/{z}/{x}/{y}.png; may be repeated.",
                    "TYPE=URL"});
  parser.addOption({"base-tiles-dir", "Folder of base map tiles <TYPE>/<z>/<x>/<y>.png that the site serves.", "path"});
  parser.process(app);

  const auto listen = ToolOptions::ParseEndpoint(parser.value("listen"), 80);
  if (!listen) return ToolOptions::Fail("bad --listen; see --help");
  SiteServer::Options options;
  options.address = listen->address;
  options.port = listen->port;
  options.outboxPath =
      parser.isSet("outbox") ? parser.value("outbox") : Folders::CommonAppData() + "/wandorel/Outbox.mbox";
  options.sendmailProgram = parser.value("sendmail");
  options.map.leafletDir = parser.value("leaflet-dir");
  options.map.baseTilesDir = parser.value("base-tiles-dir");
  // The first "=" splits the pair, so "Map=a?k=1" gives the type "Map" and the template "a?k=1". A
  // missing "=" gives -1 and an empty type gives 0; both are refused. When a type is repeated, its
  // last template stays.
  for (const QString& pair : parser.values("base-tiles")) {
    const qsizetype equals = pair.indexOf('=');
    if (equals <= 0) return ToolOptions::Fail("bad --base-tiles; see --help");
    options.map.baseTiles.insert(pair.left(equals), pair.mid(equals + 1));
  }
  // An outbox given as a bare file name resolves to the current folder here.
  QDir().mkpath(QFileInfo(options.outboxPath).absolutePath());

  // The clock is handed over as a function, so each mail is stamped with the time of its own
  // delivery.
  SiteServer site(options, ToolOptions::StderrLog, [] { return QDateTime::currentDateTimeUtc(); });
  // Start has already logged the reason when it returns false.
  if (!site.Start()) return 1;
  return app.exec();
}
