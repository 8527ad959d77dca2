#pragma once
// wandorel_site: the web site the system relies on, over plain HTTP/1.1.
//
//   GET  /base.php                base page: form "Form1" with the field "TxtG" (site_pages.cpp)
//   POST /base.php                the form submitted by a client without a script engine (the
//                                 data server runs headless): body "TxtG=<form-encoded text>",
//                                 Content-Type application/x-www-form-urlencoded; or
//   GET  /base.php?TxtG=<text>    the same as a query.
//        Answer: 303 See Other, "Location: http://<Host>/dummy/G" followed by the text with every
//        byte escaped as %XX: the page message "G", which the client takes as the page's
//        navigation and cancels. An empty TxtG answers 200 with the page (nothing to signal).
//   GET  /dummy/...               204: a browser that follows a page message gets no error page.
//   POST /sendmail.php?To=..&Subject=..&Message=..   (no body) the mail gateway: values
//        form-encoded ("+" a blank, %XX a byte); answers 200 "OK" and keeps the connection, so
//        a client may send its next mail on it; a missing or unusable recipient answers 400.
//   GET  /FAQs.html
//   GET  /fullscreen/index.php, its script, the map library and base tiles (map_site.h).
// A request the site cannot read answers 400 and closes the connection.
//
// Slow clients cannot lock the site out: a request's head and body must arrive whole within
// requestDeadlineMs of its first byte (or of the connection, for the first request), else 408
// and a close; a connection kept open between requests is closed after idleTimeoutMs. At most
// maxConnections are open, maxPerAddress of them from one client address; any further
// connection is answered 503 at once.
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <functional>

#include "http_request.h"
#include "mail_outbox.h"
#include "map_site.h"

struct HttpResponse {
  int status = 200;
  QByteArray contentType = "text/html; charset=utf-8";
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> extraHeaders;
  bool close = false;

  QByteArray Serialize(bool headOnly) const;
};

class SiteServer : public QObject {
  Q_OBJECT
 public:
  struct Options {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 18780;
    QString outboxPath;
    QString sendmailProgram;  // empty: the outbox only
    int idleTimeoutMs = 30000;
    MapSite::Options map;
    int requestDeadlineMs = 5000;
    int maxConnections = 1000;
    int maxPerAddress = 200;
  };
  using LogSink = std::function<void(const QString&)>;
  using Clock = std::function<QDateTime()>;

  SiteServer(Options options, LogSink log, Clock clock, QObject* parent = nullptr);
  bool Start();
  quint16 Port() const { return server_.serverPort(); }

  HttpResponse Route(const HttpRequest& request);

 private:
  void Accept();
  HttpResponse BasePage(const HttpRequest& request);
  HttpResponse SendMail(const HttpRequest& request);
  QByteArray SiteHost(const HttpRequest& request) const;

  Options options_;
  LogSink log_;
  Clock clock_;
  // Before the listening socket: connections it still holds report their close as it goes.
  int connections_ = 0;
  QHash<QHostAddress, int> perAddress_;
  QTcpServer server_;
  MailOutbox outbox_;
  MapSite mapSite_;
};
