// wandorel_site: the web site of the system: base page, mail gateway, FAQ page, map page.
#include <sys/resource.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include "folders.h"
#include "site_server.h"
#include "tool_options.h"

int main(int argc, char** argv) {
  // Many connections at once (see SiteServer::Options): take every descriptor the system allows.
  struct rlimit limit;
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
  parser.process(app);

  const auto listen = ToolOptions::ParseEndpoint(parser.value("listen"), 80);
  if (!listen) return ToolOptions::Fail("bad --listen; see --help");
  SiteServer::Options options;
  options.address = listen->address;
  options.port = listen->port;
  options.outboxPath =
      parser.isSet("outbox") ? parser.value("outbox") : Folders::CommonAppData() + "/wandorel/Outbox.mbox";
  options.sendmailProgram = parser.value("sendmail");
  QDir().mkpath(QFileInfo(options.outboxPath).absolutePath());

  SiteServer site(options, ToolOptions::StderrLog, [] { return QDateTime::currentDateTimeUtc(); });
  if (!site.Start()) return 1;
  return app.exec();
}
