#pragma once
// The site's real map page in the web engine, inside the display's main window: a site on
// loopback serves the page, and the window's bridge keeps every page message it receives in
// received_ (without the message prefix).
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineProfile>
#include <memory>

#include "../map_fixture.h"
#include "map/scheme/tile_scheme.h"
#include "site_server.h"
#include "test_wait.h"
#include "web_page_browser.h"

class MapPageFixture : public MapFixture {
 protected:
  static constexpr int kPageTimeoutMs = 60000;

  void SetUp() override {
    MapFixture::SetUp();
    TileScheme::Install(QWebEngineProfile::defaultProfile());
    SiteServer::Options options;
    options.port = 0;
    options.outboxPath = Path("outbox.mbox");
    site_ = std::make_unique<SiteServer>(
        options, [](const QString&) {}, [] { return QDateTime::currentDateTimeUtc(); });
    ASSERT_TRUE(site_->Start());
    host_ = QStringLiteral("127.0.0.1:%1").arg(site_->Port());
    Module1::PageSignalPrefix = "http://" + host_ + "/dummy/";

    formMain& form = MakeMainForm();
    view_ = new WebPageBrowser(&form);
    view_->SetMessagePrefix(Module1::PageSignalPrefix);
    view_->setGeometry(0, 0, 800, 600);
    form.WB = view_;
    form.WBPage = view_;
    view_->SetNavigationHandler([this, &form](const QString& url) {
      received_ << url.mid(Module1::PageSignalPrefix.size());
      return form.WB_BeforeNavigate2(url);
    });
    form.resize(800, 600);
    form.show();
  }
  void TearDown() override {
    form_.reset();
    site_.reset();
    MapFixture::TearDown();
  }

  // The full-screen page as the display opens it.
  QString PageUrl() const { return "http://" + host_ + "/fullscreen/index.php?X=779&Y=595"; }

  // What the page's test hook reports of its state ({} before the page has loaded).
  QJsonObject State() {
    QJsonObject state;
    bool done = false;
    view_->page()->runJavaScript("window.wandorelState ? JSON.stringify(wandorelState()) : '{}'",
                                 [&](const QVariant& v) {
                                   state = QJsonDocument::fromJson(v.toString().toUtf8()).object();
                                   done = true;
                                 });
    TestWait::Until([&] { return done; });
    return state;
  }

  std::unique_ptr<SiteServer> site_;
  QString host_;
  WebPageBrowser* view_ = nullptr;
  QStringList received_;
};
