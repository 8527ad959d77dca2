/*
 * Tests the request parser and the form codec directly, then the whole site over real local
 * sockets, and last the hand-over of a mail to a sendmail program. The SiteServerTest fixture
 * starts a site on a free port with a fixed clock and an outbox in a temporary folder; a test that
 * needs other limits calls Start again, which replaces that site. Connect and ReadAnswers do the
 * client's part, and waiting goes through TestWait because the site and its clients share one
 * thread.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>

#include "form_codec.h"
#include "http_request.h"
#include "site_server.h"
#include "test_wait.h"

namespace {

TEST(HttpRequestParser, TakesWholeRequestsAndRefusesBadOnes) {
  HttpRequestParser parser;
  HttpRequest request;
  // The Host line is complete but the empty line that ends the head is not there yet, so the
  // parser must wait.
  parser.Feed("POST /sendmail.php?To=a%40b&Message=x=y HTTP/1.1\r\nHost:  site\r\n");
  EXPECT_EQ(parser.Next(request), HttpRequestParser::Status::NeedMore);
  // The first two bytes finish the POST and the rest is a whole second request. Nothing more is
  // fed before the second Ready.
  parser.Feed("\r\nGET /FAQs.html HTTP/1.0\r\n\r\n");
  ASSERT_EQ(parser.Next(request), HttpRequestParser::Status::Ready);
  EXPECT_EQ(request.path, "/sendmail.php");
  // The parser splits the path from the query but leaves the query encoded; decoding is the form
  // codec's work.
  EXPECT_EQ(request.query, "To=a%40b&Message=x=y");
  EXPECT_EQ(request.Header("host"), "site");
  EXPECT_TRUE(request.KeepAlive());
  ASSERT_EQ(parser.Next(request), HttpRequestParser::Status::Ready);  // pipelined
  EXPECT_EQ(request.path, "/FAQs.html");
  // HTTP/1.0 closes after an answer unless told otherwise, while 1.1 keeps the connection.
  EXPECT_FALSE(request.KeepAlive());
  EXPECT_EQ(parser.Next(request), HttpRequestParser::Status::NeedMore);

  // Each text breaks a rule of its own, among them a line ended by LF alone, two different lengths
  // and a chunked body. The "\x01" literal is split before the "b" because C++ would otherwise
  // read "\x01b" as one character. The last text has no line end and must be refused once it
  // passes the limit, not waited for.
  const QByteArray bad[] = {
      "GET\r\n\r\n",
      "GET / HTTP/2.0\r\n\r\n",
      "GET nopath HTTP/1.1\r\n\r\n",
      "GET / HTTP/1.1\r\nNo colon here\r\n\r\n",
      "GET / HTTP/1.1\nHost: x\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
      "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
      "GET / HTTP/1.1\r\nX: a\x01"
      "b\r\n\r\n",
      "GET /" + QByteArray(HttpRequestParser::kMaxHeadBytes + 10, 'a'),  // no end in sight
  };
  for (const QByteArray& text : bad) {
    // A fresh parser for each text keeps the bytes of one case out of the next.
    HttpRequestParser p;
    p.Feed(text);
    EXPECT_EQ(p.Next(request), HttpRequestParser::Status::Bad) << text.left(60).constData();
  }
}

TEST(FormCodec, DecodesWhatTheServerEncodes) {
  // The server escapes & / ? % # CR LF and writes "+" for a blank; "=", ":" and "," pass as they are.
  EXPECT_EQ(FormCodec::Decode("Vehicle+in%26%2F%3F%25%23%0D%0A=:,"), "Vehicle in&/?%#\r\n=:,");
  // A "%" without two hex digits after it stays as it is: "%+s" keeps its "%" while the "+" still
  // becomes a blank, and the cut-off "%4" is left alone.
  EXPECT_EQ(FormCodec::Decode("100%+sure%4"), "100% sure%4");
  // A value runs from the first "=", so "Message=x=1" gives "x=1". Of the two "To" values the
  // first one counts.
  const auto values = FormCodec::ParseQuery("To=a%40b.c&Subject=Wandorel+Alert&Message=x=1&To=second");
  EXPECT_EQ(values.value("To"), "a@b.c");
  EXPECT_EQ(values.value("Subject"), "Wandorel Alert");
  EXPECT_EQ(values.value("Message"), "x=1");
  // The byte E9 alone is not valid UTF-8, so it is read as the character U+00E9, which UTF-8
  // writes as C3 A9.
  EXPECT_EQ(FormCodec::BytesToText("caf\xe9"), QString::fromUtf8("caf\xc3\xa9"));  // not UTF-8: one char a byte
  EXPECT_EQ(FormCodec::EscapeAll("A\r\n"), "%41%0D%0A");
}

class SiteServerTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  // May be called again within a test: the earlier site is destroyed and the new one uses the same
  // outbox path.
  void Start(SiteServer::Options options) {
    TestWait::EnsureCoreApp();
    ASSERT_TRUE(dir_.isValid());
    // Port 0 lets the system pick a free port, which Connect then asks for through Port().
    options.port = 0;
    options.outboxPath = dir_.filePath("outbox.mbox");
    // The clock stands still, so the dates in the outbox can be compared as exact text.
    site_ = std::make_unique<SiteServer>(
        options, [](const QString&) {}, [] { return QDateTime(QDate(2026, 12, 17), QTime(4, 5, 6), Qt::UTC); });
    ASSERT_TRUE(site_->Start());
  }

  void Connect(QTcpSocket& socket) {
    socket.connectToHost(QHostAddress::LocalHost, site_->Port());
    ASSERT_TRUE(TestWait::Until([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  }

  // Reads answers until count status lines have come (or the peer closed).
  QByteArray ReadAnswers(QTcpSocket& socket, int count) {
    QByteArray got;
    // The result of the wait is not checked: if it runs out, the caller gets what has arrived so
    // far and its own expectation fails with that text.
    TestWait::Until([&] {
      got += socket.readAll();
      return got.count("HTTP/1.1 ") >= count || socket.state() == QAbstractSocket::UnconnectedState;
    });
    // Picks up bytes that arrived together with the close, after the last readAll above.
    return got + socket.readAll();
  }

  // A missing file gives an empty array, the same as no mail at all.
  QByteArray Outbox() {
    QFile file(dir_.filePath("outbox.mbox"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  std::unique_ptr<SiteServer> site_;
};

TEST_F(SiteServerTest, MailRequestsAreAnsweredOneByOneOnOneConnection) {
  QTcpSocket socket;
  Connect(socket);
  // Exactly what the data server sends: no body, no header but Host (with two blanks).
  socket.write(
      "POST /sendmail.php?To=alerts@example.invalid&Subject=Wandorel_Alert_Test"
      "&Message=Wandorel_server_starting HTTP/1.1\r\nHost:  127.0.0.1:18780\r\n\r\n");
  const QByteArray first = ReadAnswers(socket, 1);
  EXPECT_TRUE(first.startsWith("HTTP/1.1 200 OK\r\n")) << first.constData();
  socket.write(
      "POST /sendmail.php?To=5551212%40txt.example&Subject=Wandorel+Alert&Message=Vehicle+in+alert+zone:"
      "%0D%0AVan,%0D%0A12/17/26+04:05:06a,%0D%0AHome%0D%0AFrom+here%26%2F%3F%25%23 HTTP/1.1\r\n"
      "Host:  127.0.0.1:18780\r\n\r\n");
  EXPECT_TRUE(ReadAnswers(socket, 1).startsWith("HTTP/1.1 200 OK\r\n"));
  // ReadAnswers also returns when the peer has closed, so the open connection needs a check of its
  // own.
  EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);  // the gateway keeps the connection

  const QByteArray outbox = Outbox();
  // The whole file is compared, so the order of the mails and every line end count. In the second
  // mail CR LF has become LF, and the message line "From here" has a ">" before it so that it
  // cannot pass for the start of a new mail.
  EXPECT_EQ(outbox,
            "From wandorel_site Thu Dec 17 04:05:06 2026\n"
            "Date: Thu, 17 Dec 2026 04:05:06 +0000\nTo: alerts@example.invalid\nSubject: Wandorel_Alert_Test\n"
            "Content-Type: text/plain; charset=utf-8\n\nWandorel_server_starting\n\n"
            "From wandorel_site Thu Dec 17 04:05:06 2026\n"
            "Date: Thu, 17 Dec 2026 04:05:06 +0000\nTo: 5551212@txt.example\nSubject: Wandorel Alert\n"
            "Content-Type: text/plain; charset=utf-8\n\n"
            "Vehicle in alert zone:\nVan,\n12/17/26 04:05:06a,\nHome\n>From here&/?%#\n\n");
}

// Slow clients, each sending a byte now and then, and idle ones cannot keep a plain request
// out: every request has one deadline for all its bytes, and connections are plenty.
TEST_F(SiteServerTest, SlowAndIdleClientsCannotLockTheSiteOut) {
  SiteServer::Options options;
  options.requestDeadlineMs = 5000;
  Start(options);
  QElapsedTimer clock;  // before the site takes the connections, whose deadlines count from then
  clock.start();
  // 80 slow clients and the plain one make 81 connections from one address, below the default cap
  // of 200, so nothing here is turned away with 503.
  std::vector<std::unique_ptr<QTcpSocket>> slow(80);
  for (auto& socket : slow) {
    socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, site_->Port());
  }
  ASSERT_TRUE(TestWait::Until([&] {
    return std::all_of(slow.begin(), slow.end(),
                       [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
  }));
  // The empty line that ends a head is left out on purpose. These 34 bytes, one every 100 ms, last
  // 3.4 s and then start over, so no whole request exists when the 5 s deadline comes.
  const QByteArray head = "GET /FAQs.html HTTP/1.1\r\nHost: x\r\n";
  QTimer drip;
  int sent = 0;
  QObject::connect(&drip, &QTimer::timeout, [&] {
    // The idle half is cut by the same deadline, because a first request is due from the moment of
    // connection.
    for (int i = 0; i < 40; ++i) slow[i]->write(head.mid(sent % head.size(), 1));  // half send bytes, half idle
    ++sent;
  });
  drip.start(100);

  QTcpSocket plain;
  Connect(plain);
  plain.write("GET /FAQs.html HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(ReadAnswers(plain, 1).startsWith("HTTP/1.1 200 OK\r\n"));
  // Answered while the slow ones still hold their connections: it did not wait for their cut.
  EXPECT_TRUE(std::all_of(slow.begin(), slow.end(),
                          [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; }));

  // The dripping and the idle connections are cut at their deadline, with 408.
  ASSERT_TRUE(TestWait::Until([&] {
    return std::all_of(slow.begin(), slow.end(),
                       [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; });
  }));
  // The limit is 4000 and not 5000 because Qt's default timers are coarse and may fire a little
  // early.
  EXPECT_GE(clock.elapsed(), 4000);  // not before their deadline
  // The socket is closed by now, but bytes received before the close can still be read.
  EXPECT_TRUE(slow[0]->readAll().startsWith("HTTP/1.1 408 "));
}

TEST_F(SiteServerTest, ConnectionsPastTheCapsAreAnswered503AtOnce) {
  SiteServer::Options options;
  // The three held connections fill this cap exactly, so the fourth is the first one over it.
  options.maxPerAddress = 3;
  Start(options);
  QTcpSocket held[3];
  for (QTcpSocket& socket : held) Connect(socket);
  QTcpSocket refused;  // answered and closed at once, maybe before it is seen connected
  refused.connectToHost(QHostAddress::LocalHost, site_->Port());
  EXPECT_TRUE(ReadAnswers(refused, 1).startsWith("HTTP/1.1 503 "));
  // The site lowers its count only when its event loop handles the disconnect. Until then a new
  // connection may still get 503, so the wait below tries again with a new socket each time.
  held[0].abort();
  // Once the site sees the close, the next connection is served.
  EXPECT_TRUE(TestWait::Until([&] {
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, site_->Port());
    next.write("GET /FAQs.html HTTP/1.1\r\nHost: x\r\n\r\n");
    return ReadAnswers(next, 1).startsWith("HTTP/1.1 200 OK\r\n");
  }));
}

TEST_F(SiteServerTest, BadRequestsGet400AndTheSiteGoesOn) {
  // A line that is no request, a body announced as too long, and a head past the limit. The second
  // is refused on its Content-Length alone, as no body is sent.
  const QByteArray requests[] = {
      "GARBAGE\r\n\r\n",
      "GET / HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n",
      QByteArray(HttpRequestParser::kMaxHeadBytes + 100, 'x'),
  };
  for (const QByteArray& bytes : requests) {
    QTcpSocket socket;
    Connect(socket);
    socket.write(bytes);
    const QByteArray answer = ReadAnswers(socket, 1);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 Bad Request\r\n")) << answer.constData();
    // After a request that cannot be parsed the site must also close, not just answer.
    EXPECT_TRUE(TestWait::Until([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
  }
  // These requests are well formed and are refused, if at all, by the route. Such a refusal keeps
  // the connection, unlike the ones above.
  struct Case {
    QByteArray request;
    QByteArray status;
  } cases[] = {
      {"POST /sendmail.php?Subject=x HTTP/1.1\r\n\r\n", "400"},        // no recipient
      {"POST /sendmail.php?To=-oQ/tmp/x HTTP/1.1\r\n\r\n", "400"},     // would be a sendmail option
      {"POST /sendmail.php?To=a%0D%0ABcc:b HTTP/1.1\r\n\r\n", "400"},  // header injection
      {"GET /sendmail.php?To=a@b HTTP/1.1\r\n\r\n", "405"},
      {"GET /nothing.php HTTP/1.1\r\n\r\n", "404"},
      {"GET /FAQs.html HTTP/1.1\r\n\r\n", "200"},
      {"GET /fullscreen/index.php?X=800&Y=600 HTTP/1.1\r\n\r\n", "200"},
      {"GET /dummy/S1 HTTP/1.1\r\n\r\n", "204"},
  };
  // One socket serves all the cases in turn; if one answer closed it, the next case would fail.
  QTcpSocket socket;
  Connect(socket);
  for (const Case& c : cases) {
    socket.write(c.request);
    EXPECT_TRUE(ReadAnswers(socket, 1).startsWith("HTTP/1.1 " + c.status)) << c.request.constData();
  }
  // None of the refused mails may have reached the outbox.
  EXPECT_TRUE(Outbox().isEmpty());
}

TEST_F(SiteServerTest, BasePageAnswersItsFieldWithTheMessageG) {
  QTcpSocket socket;
  Connect(socket);
  socket.write("GET /base.php HTTP/1.1\r\nHost: 127.0.0.1:18780\r\n\r\n");
  const QByteArray page = ReadAnswers(socket, 1);
  EXPECT_TRUE(page.contains("name=\"Form1\""));
  EXPECT_TRUE(page.contains("name=\"TxtG\""));

  // A plus sign in the text travels as %2B, since a bare "+" means a blank: "%2B045" becomes
  // "+045" and "E+%40+3.5+MPH" becomes "E @ 3.5 MPH".
  const QByteArray body = "TxtG=%2B045.500000-122.250000Van%2C%0D%0A03%2F10%2F24+02%3A05%3A09p%0D%0AE+%40+3.5+MPH";
  socket.write(
      "POST /base.php HTTP/1.1\r\nHost: 127.0.0.1:18780\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      QByteArray::number(body.size()) + "\r\n\r\n" + body);
  const QByteArray answer = ReadAnswers(socket, 1);
  ASSERT_TRUE(answer.startsWith("HTTP/1.1 303 See Other\r\n")) << answer.constData();
  const QByteArray expected = "+045.500000-122.250000Van,\r\n03/10/24 02:05:09p\r\nE @ 3.5 MPH";
  // The address repeats the Host header sent above. The site itself listens on a port picked by
  // the system, so 18780 can only have come from the client.
  EXPECT_TRUE(answer.contains("\r\nLocation: http://127.0.0.1:18780/dummy/G" + FormCodec::EscapeAll(expected) + "\r\n"))
      << answer.constData();
}

}  // namespace

namespace {

// Uses MailOutbox without a site, with a small shell script in the place of sendmail.
TEST(MailOutbox, HandsMailToSendmailWhenOneIsNamed) {
  TestWait::EnsureCoreApp();
  QTemporaryDir dir;
  const QString script = dir.filePath("fake-sendmail");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The script writes its arguments and its standard input to files named after its own path,
  // where the test looks for them.
  file.write("#!/bin/sh\necho \"$@\" > \"$0.args\"\ncat > \"$0.stdin\"\n");
  // The script must be closed before it is run: its text has to be on disk, and Linux refuses to
  // execute a file that is open for writing.
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  MailOutbox outbox(dir.filePath("outbox.mbox"), script, [](const QString&) {});
  const QDateTime now(QDate(2026, 12, 17), QTime(4, 5, 6), Qt::UTC);
  ASSERT_TRUE(outbox.Deliver({"someone@example.invalid", "Wandorel NOW Alert", "Unit A\r\n"}, now));
  QFile stdinCopy(script + ".stdin");
  // The shell creates the file before cat fills it, so existence alone is not enough to wait for.
  ASSERT_TRUE(TestWait::Until([&] { return stdinCopy.exists() && stdinCopy.size() > 0; }));
  // A size above zero may still be a partial copy; this pause leaves time for the rest.
  TestWait::Settle(100);
  QFile args(script + ".args");
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // The "--" ends the options, so whatever follows is taken as a recipient.
  EXPECT_EQ(args.readAll(), "-i -- someone@example.invalid\n");
  ASSERT_TRUE(stdinCopy.open(QIODevice::ReadOnly));
  // sendmail must receive exactly what MessageText builds for the same mail and time.
  EXPECT_EQ(stdinCopy.readAll(),
            MailOutbox::MessageText({"someone@example.invalid", "Wandorel NOW Alert", "Unit A\r\n"}, now));
  EXPECT_FALSE(MailOutbox::IsAcceptableRecipient("a b@c"));
}

}  // namespace
