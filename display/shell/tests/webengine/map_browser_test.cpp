// The real map browser in the main window against the web site's map page.
#include <QEventLoop>
#include <QRegularExpression>
#include <memory>

#include "display_fixture.h"
#include "map/geometry/map_centre.h"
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
  // The display started as the program starts, with the real browser (view_) on the site's map
  // page, at 760 x 540 in the normal mode.
  formMain& StartWithSite() {
    runner_ = std::make_unique<ProgramRunner>(dir_.path());
    site_ = runner_->StartSite();
    WriteSettings({{"Web Site", site_}, {"WindowState", "0"}, {"WindowPos_W", "760"}, {"WindowPos_H", "540"}});
    Services().makeBrowser = [this](QWidget* parent) {
      view_ = new RecordingWebBrowser(parent);
      return BrowserParts{view_, view_};
    };
    return StartMainForm();
  }
  bool StartupFinishes(formMain& form) {
    bool finished = false;
    form.onStartupFinished = [&finished] { finished = true; };
    const bool ok = TestWait::Until([&] { return finished; });
    form.onStartupFinished = nullptr;
    return ok;
  }
  void TearDown() override {
    DisplayFixture::TearDown();
    runner_.reset();
  }
  QString Field(RecordingWebBrowser& view, const QString& name) {
    QString value;
    bool done = false;
    view.page()->runJavaScript(QString("document.forms['Form1'].elements['%1'].value").arg(name),
                               [&](const QVariant& v) {
                                 value = v.toString();
                                 done = true;
                               });
    TestWait::Until([&] { return done; });
    return value;
  }
  std::unique_ptr<ProgramRunner> runner_;
  RecordingWebBrowser* view_ = nullptr;
  QString site_;
};

TEST_F(MapBrowserTest, PageStartsTicksTheListAndTakesItsSize) {
  formMain& form = StartWithSite();
  ASSERT_NE(view_, nullptr);
  RecordingWebBrowser* view = view_;
  const QString site = site_;
  ASSERT_EQ(view->asked.size(), 3);
  EXPECT_EQ(view->asked[0], "about:blank");
  EXPECT_EQ(view->asked[1], QUrl::fromLocalFile(Path("program/blank_blue.html")).toString());
  EXPECT_EQ(view->asked[2], QString("http://%1/fullscreen/index.php?X=757&Y=%2").arg(site).arg(view->height() - 5));

  ASSERT_TRUE(StartupFinishes(form));
  for (int n = 1; n <= 17; ++n) EXPECT_TRUE(Splash().IsTicked(n)) << n;
  EXPECT_FALSE(Splash().isVisible());
  EXPECT_TRUE(Module1::PageLoaded);
  EXPECT_EQ(view->url().path(), "/fullscreen/index.php");  // every message was cancelled

  form.resize(700, 500);
  const QString height = QString::number(view->height() - 5);
  TestWait::Until([&] { return Field(*view, "TxtY") == height; });
  EXPECT_EQ(Field(*view, "TxtX"), "697");
  EXPECT_EQ(Field(*view, "TxtY"), height);
  // The page reports its own centre back, so only the form of the re-centring is fixed here.
  EXPECT_TRUE(QRegularExpression("^[+-]\\d{3}\\.\\d{6}[+-]\\d{3}\\.\\d{6}$").match(Field(*view, "TxtP")).hasMatch())
      << Field(*view, "TxtP").toStdString();
}

// The page's zoom control lies where no control of the window covers it.
TEST_F(MapBrowserTest, ZoomControlIsClearOfTheWindowsControls) {
  formMain& form = StartWithSite();
  ASSERT_NE(view_, nullptr);
  RecordingWebBrowser* view = view_;
  ASSERT_TRUE(StartupFinishes(form));
  for (const QSize size : {QSize(760, 540), QSize(500, 400)}) {
    SCOPED_TRACE(size.width());
    form.resize(size);
    const int mapWidth = 2 * MapCentrePixel(view->size()).x();
    QVariantList box;
    ASSERT_TRUE(
        TestWait::Until([&] {
          bool done = false;
          view->page()->runJavaScript(
              "(function(){var r=document.querySelector('.leaflet-control-zoom').getBoundingClientRect();"
              "return [r.left, r.top, r.width, r.height, document.getElementById('map').clientWidth];})()",
              [&](const QVariant& v) {
                box = v.toList();
                done = true;
              });
          TestWait::Until([&] { return done; });
          return box.size() == 5 && box[4].toInt() == mapWidth;  // the map has its new size
        }));
    const QRect zoom(QPointF(box[0].toDouble(), box[1].toDouble()).toPoint(),
                     QSizeF(box[2].toDouble(), box[3].toDouble()).toSize());
    EXPECT_TRUE(form.rect().contains(zoom));
    for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != view && w->isVisible() && w != form.lblCaption)  // the caption's label lies behind the browser
        EXPECT_FALSE(w->geometry().intersects(zoom)) << w->metaObject()->className() << " "
                                                     << w->objectName().toStdString();
  }
}

}  // namespace
