// The data server's base page in the real web engine, as the program shows it on a desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineView>

#include "library.h"
#include "links_setup.h"
#include "settings_store.h"
#include "site_server.h"
#include "test_wait.h"

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own (unchecked) code frees some objects with a size of another type; that is
// the engine's business, not a fault of ours.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace {

struct RecordingLog : LogWriter {
  void WriteToLog(QString& text) override {
    lines << text;
    text.clear();
  }
  QStringList lines;
};

// The window's browser loads the site's base page; a report written into "TxtG" reaches the
// page, whose script sends the message "G" by navigating under "/dummy/": the navigation is
// cancelled (the page stays) and the message handled once, as a NOW alert mail to the gateway.
TEST(BasePageWeb, ThePageHearsTheFieldAndItsScriptMessageIsHandledOnce) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  TestWait::EnsureApp<QApplication>();
  QTemporaryDir dir;
  SiteServer::Options options;
  options.port = 0;
  options.outboxPath = dir.filePath("outbox.mbox");
  SiteServer site(
      options, [](const QString&) {}, [] { return QDateTime::currentDateTimeUtc(); });
  ASSERT_TRUE(site.Start());

  qputenv("WANDOREL_COMMON_APPDATA", dir.path().toUtf8());
  QDir().mkpath(dir.path() + "/wandorel");
  {
    QFile settings(dir.path() + "/wandorel/Registry.txt");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("\"wandorel browser~Startup~Web Site\",\"127.0.0.1:" + QByteArray::number(site.Port()) + "\"\r\n");
  }
  Library::InitSettings(SettingsStore::Variant::Server);
  Module1 module1;
  module1.AlertAddress = "ops@example.invalid";
  UnitTable units;
  RecordingLog log;
  std::unique_ptr<ServerLinks> links = MakeLinksFactory(true)(LinkContext{module1, units, log, nullptr});
  auto* view = qobject_cast<QWebEngineView*>(links->BasePageView());
  ASSERT_TRUE(view) << "no web view on a desktop";
  view->resize(400, 300);
  view->show();
  bool loaded = false;
  QObject::connect(view, &QWebEngineView::loadFinished,
                   [&](bool ok) { loaded = ok && view->url().path() == "/base.php"; });
  links->OpenBasePage();
  ASSERT_TRUE(TestWait::Until([&] { return loaded; })) << view->url().toString().toStdString();

  const auto outbox = [&] {
    QFile file(options.outboxPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  links->BasePage().WriteFreshReport("Van 1 at 12:00:00p, 27.30 N");
  ASSERT_TRUE(TestWait::Until([&] { return outbox().contains("Van 1 at 12:00:00p, 27.30 N"); }))
      << log.lines.join("\n").toStdString();
  TestWait::Settle(1000);  // the page's script runs four times a second: nothing more comes
  EXPECT_EQ(outbox().count("Van 1 at 12:00:00p"), 1);
  EXPECT_EQ(view->url().path(), "/base.php");  // the message's navigation was cancelled

  links->Close();
  links.reset();
  qunsetenv("WANDOREL_COMMON_APPDATA");
}

}  // namespace
