/*
 * Runs a BasePage with a real HttpPageBrowser against a small site on the loopback address and
 * watches what comes out. The site answers a GET with a form and a posted report with a redirect
 * to an address under /dummy/; the page takes that address as a message, cancels the navigation
 * and queues the text as mail. Mails, log lines and FreshReportDone results gather in the
 * fixture's members, and the tests let the event loop run with Until or Settle before reading
 * them.
 */
#include "base_page.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "fake_http_server.h"
#include "http_page_browser.h"
#include "links_test_support.h"

using TestWait::Until;

namespace {

// Accepts each mail and keeps it as to, subject, message, so the text is at index 2.
class RecordingMail : public AlertMailSink {
 public:
  bool QueueMail(const QString& to, const QString& subject, const QString& message) override {
    mails.append({to, subject, message});
    return true;
  }
  QList<QStringList> mails;
};

class BasePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestWait::EnsureCoreApp();
    // The system picks the port, so the site's address text can be built only after this.
    ASSERT_TRUE(site_.Listen());
    siteText_ = "127.0.0.1:" + QString::number(site_.Port());
  }

  // The signal is connected before the page opens, and every page made here adds to the same done_
  // list.
  std::unique_ptr<BasePage> Open(int giveUpMs = 3000) {
    BasePage::Config config;
    config.site = siteText_;
    config.retryDelayMs = 50;
    config.giveUpMs = giveUpMs;
    auto page = std::make_unique<BasePage>(
        config, browser_, mail_, [] { return QString("ops@example.invalid"); }, log_);
    QObject::connect(page.get(), &BasePage::FreshReportDone, [this](bool ok) { done_.append(ok); });
    page->Open();
    return page;
  }

  // Answers like the site: the page on GET, and on a POST of TxtG the page's message "G".
  FakeAnswer Site(const FakeRequest& request) {
    if (request.RequestLine().startsWith("GET /base.php ")) return FakeHttpServer::Ok("<form name=Form1>");
    if (request.RequestLine().startsWith("POST /base.php ")) {
      // Each refused post uses up one failure; with 2 set, the third post gets the redirect.
      if (failuresLeft_ > 0) {
        --failuresLeft_;
        return {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false};
      }
      QByteArray escaped;  // every byte, as the site escapes the page's message
      // mid(5) drops "TxtG="; a line feed then becomes "%0A", padded to two digits.
      for (char c : QByteArray::fromPercentEncoding(request.body.mid(5)))
        escaped += "%" + QByteArray::number(static_cast<uchar>(c), 16).toUpper().rightJustified(2, '0');
      return {"HTTP/1.1 303 See Other\r\nLocation: http://" + siteText_.toLatin1() + "/dummy/G" + escaped +
                  "\r\nContent-Length: 0\r\n\r\n",
              false};
    }
    return {"HTTP/1.1 204 No Content\r\n\r\n", false};
  }

  int failuresLeft_ = 0;
  QString siteText_;
  FakeHttpServer site_{[this](const FakeRequest& r) { return Site(r); }};
  HttpPageBrowser browser_{2000};
  RecordingMail mail_;
  LinksTest::RecordingLog log_;
  QList<bool> done_;
};

TEST_F(BasePageTest, FreshReportGoesToTxtGAndTheAnswerBecomesANowAlert) {
  auto page = Open();
  const QString report = "+045.500000-122.250000Van,\r\n03/10/24 02:05:09p\r\nE @ 3.5 MPH";
  page->WriteFreshReport(report);
  ASSERT_TRUE(Until([&] { return mail_.mails.size() == 1; }));
  EXPECT_EQ(mail_.mails[0], QStringList({"ops@example.invalid", "Wandorel NOW Alert", report}));

  // The form is fetched before the report is posted, so the GET is request 0 and the POST request
  // 1.
  ASSERT_GE(site_.requests.size(), 2);
  EXPECT_TRUE(site_.requests[0].RequestLine().startsWith("GET /base.php"));
  const FakeRequest& post = site_.requests[1];
  EXPECT_TRUE(post.head.contains("application/x-www-form-urlencoded"));
  EXPECT_TRUE(post.body.startsWith("TxtG="));
  EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(post.body.mid(5))), report);

  // A redirect that was followed would reach the site after the mail is queued, so give it time to
  // show.
  TestWait::Settle(100);
  for (const FakeRequest& r : site_.requests) EXPECT_FALSE(r.head.contains("/dummy/"));  // cancelled, never fetched
  EXPECT_EQ(done_, QList<bool>({true}));
}

TEST_F(BasePageTest, FailedWritesAreRetriedAndGivenUpAfterABoundedTime) {
  failuresLeft_ = 2;
  auto page = Open();
  page->WriteFreshReport("one");
  ASSERT_TRUE(Until([&] { return mail_.mails.size() == 1; }));
  // Two refused posts give no false of their own: the signal tells a report's final result.
  EXPECT_EQ(done_, QList<bool>({true}));

  // With 50 ms between tries, 1000 failures outlast the 300 ms given to each report.
  failuresLeft_ = 1000;
  done_.clear();
  auto stubborn = Open(300);
  stubborn->WriteFreshReport("two");
  stubborn->WriteFreshReport("three");  // waits its turn, then gets its own time
  ASSERT_TRUE(Until([&] { return done_.size() == 2; }));
  EXPECT_EQ(done_, QList<bool>({false, false}));
  // One log line for each report given up, not for each try.
  EXPECT_EQ(log_.lines.size(), 2);
  EXPECT_TRUE(log_.lines[0].contains("TxtG"));
}

TEST_F(BasePageTest, EveryPageMessageIsCancelled) {
  auto page = Open();
  const QString prefix = page->PageSignalPrefix();
  EXPECT_EQ(prefix, "http://" + siteText_ + "/dummy/");
  EXPECT_FALSE(page->WB_BeforeNavigate2("http://" + siteText_ + "/base.php"));
  EXPECT_FALSE(page->WB_BeforeNavigate2("http://elsewhere/x?u=" + prefix + "G%41"));  // prefix later on
  EXPECT_FALSE(page->WB_BeforeNavigate2(prefix.toUpper() + "G%41"));                  // case matters
  EXPECT_TRUE(page->WB_BeforeNavigate2(prefix + "X%41"));
  EXPECT_TRUE(mail_.mails.isEmpty());

  EXPECT_TRUE(page->WB_BeforeNavigate2(prefix + "G%41%4"));  // broken escape: refused, still cancelled
  EXPECT_TRUE(mail_.mails.isEmpty());
  ASSERT_EQ(log_.lines.size(), 1);

  EXPECT_TRUE(page->WB_BeforeNavigate2(prefix + "G%55%6E%69%74%20%41%0D%0A"));
  ASSERT_EQ(mail_.mails.size(), 1);
  EXPECT_EQ(mail_.mails[0][2], "Unit A\r\n");
}

TEST_F(BasePageTest, ASiteThatNeverEndsItsAnswerDoesNotHoldTheReports) {
  // Answers every request and then keeps sending its body for ever.
  QTcpServer endless;
  ASSERT_TRUE(endless.listen(QHostAddress::LocalHost, 0));
  QTimer drip;
  // A QPointer turns null when its socket is deleted, which the drip checks before it writes.
  QList<QPointer<QTcpSocket>> peers;
  QObject::connect(&endless, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* peer = endless.nextPendingConnection()) {
      peers.append(peer);
      QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
        if (peer->readAll().contains("\r\n\r\n")) peer->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n");
      });
    }
  });
  QObject::connect(&drip, &QTimer::timeout, [&] {
    for (QTcpSocket* peer : peers)
      if (peer && peer->state() == QAbstractSocket::ConnectedState) peer->write(QByteArray(64 * 1024, 'x'));
  });
  // At 64 KB every 20 ms the promised 1,000,000,000 bytes would take about five minutes.
  drip.start(20);

  HttpPageBrowser browser(300);
  BasePage::Config config;
  config.site = "127.0.0.1:" + QString::number(endless.serverPort());
  BasePage page(
      config, browser, mail_, [] { return QString(); }, log_);
  QObject::connect(&page, &BasePage::FreshReportDone, [this](bool ok) { done_.append(ok); });
  page.Open();
  page.WriteFreshReport("one");
  page.WriteFreshReport("two");
  // Only the number of results counts here; a report may end as done or as given up.
  EXPECT_TRUE(Until([&] { return done_.size() == 2; }));
}

}  // namespace
