// The real map browser in the main window against the web site's map page.
#include <QEventLoop>
#include <QRegularExpression>

#include "display_fixture.h"
#include "program_runner.h"
#include "web_page_browser.h"

namespace {

// The real browser, with the navigations it is asked for.
class RecordingWebBrowser : public WebPageBrowser {
 public:
  using WebPageBrowser::WebPageBrowser;
  void Navigate(const QString& url) override {
    asked.append(url);
    WebPageBrowser::Navigate(url);
  }
  QStringList asked;
};

class MapBrowserTest : public DisplayFixture {
 protected:
  void SetUp() override {
    // The engine refuses to start as root without it; the test scripts set it too.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    DisplayFixture::SetUp();
  }
  QString Field(RecordingWebBrowser& view, const QString& name) {
    QString value;
    bool done = false;
    view.page()->runJavaScript(QString("document.forms['Form1'].elements['%1'].value").arg(name),
                               [&](const QVariant& v) {
                                 value = v.toString();
                                 done = true;
                               });
    TestWait::Until([&] { return done; }, 10000);
    return value;
  }
};

TEST_F(MapBrowserTest, PageStartsTicksTheListAndTakesItsSize) {
  ProgramRunner runner(dir_.path());
  const QString site = runner.StartSite();
  WriteSettings({{"Web Site", site}, {"WindowState", "0"}, {"WindowPos_W", "760"}, {"WindowPos_H", "540"}});
  RecordingWebBrowser* view = nullptr;
  Services().makeBrowser = [&view](QWidget* parent) {
    view = new RecordingWebBrowser(parent);
    return BrowserParts{view, view};
  };
  formMain& form = StartMainForm();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->asked.size(), 3);
  EXPECT_EQ(view->asked[0], "about:blank");
  EXPECT_EQ(view->asked[1], QUrl::fromLocalFile(Path("program/blank_blue.html")).toString());
  EXPECT_EQ(view->asked[2], QString("http://%1/fullscreen/index.php?X=757&Y=%2").arg(site).arg(view->height() - 5));

  bool finished = false;
  form.onStartupFinished = [&finished] { finished = true; };
  ASSERT_TRUE(TestWait::Until([&] { return finished; }, 30000));
  for (int n = 1; n <= 17; ++n) EXPECT_TRUE(Splash().IsTicked(n)) << n;
  EXPECT_FALSE(Splash().isVisible());
  EXPECT_TRUE(Module1::PageLoaded);
  EXPECT_EQ(view->url().path(), "/fullscreen/index.php");  // every message was cancelled

  form.resize(700, 500);
  const QString height = QString::number(view->height() - 5);
  TestWait::Until([&] { return Field(*view, "TxtY") == height; }, 10000);
  EXPECT_EQ(Field(*view, "TxtX"), "697");
  EXPECT_EQ(Field(*view, "TxtY"), height);
  // Re-centred where the page last reported its centre ("M").
  EXPECT_TRUE(QRegularExpression(R"(^[+-]\d{3}\.\d{6}[+-]\d{3}\.\d{6}$)").match(Field(*view, "TxtP")).hasMatch());
}

}  // namespace
