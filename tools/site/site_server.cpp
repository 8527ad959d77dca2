/*
 * Accepts TCP connections, reads HTTP requests from them and answers each one before taking the
 * next. Accept counts connections in total and per client address, and gives each admitted socket
 * a SiteConnection, which feeds arriving bytes to a parser and passes whole requests to
 * SiteServer::Route. Route returns an HttpResponse by value, and the connection serializes it,
 * writes it and closes the socket if the response says so. The counts are lowered again through a
 * callback when the socket disconnects, so every admitted connection must end in that signal.
 */
#include "site_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <cctype>

#include "form_codec.h"
#include "site_pages.h"

namespace {

QByteArray ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Unknown";
  }
}

HttpResponse TextResponse(int status, const QByteArray& text, bool close = false) {
  return HttpResponse{status, "text/plain; charset=utf-8", text + "\r\n", {}, close};
}

HttpResponse Page(const QByteArray& html) { return HttpResponse{200, "text/html; charset=utf-8", html, {}, false}; }

bool IsHostText(const QByteArray& host) {
  if (host.isEmpty() || host.size() > 255) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || QByteArrayView(".-:[]").contains(c))) return false;
  return true;
}

// One client connection: reads requests as they come and answers them in order. A request has
// one deadline for all of its bytes, however they trickle in; between requests the connection
// may stay idle for a while.
class SiteConnection : public QObject {
 public:
  // The socket is the parent, so deleting the socket also deletes this object and its timers.
  SiteConnection(QTcpSocket* socket, SiteServer* site, const SiteServer::Options& options, std::function<void()> onGone)
      : QObject(socket), socket_(socket), site_(site), onGone_(std::move(onGone)) {
    idle_.setSingleShot(true);
    idle_.setInterval(options.idleTimeoutMs);
    deadline_.setSingleShot(true);
    deadline_.setInterval(options.requestDeadlineMs);
    // An idle connection is dropped without an answer, since no request is waiting for one.
    connect(&idle_, &QTimer::timeout, socket_, &QTcpSocket::abort);
    connect(&deadline_, &QTimer::timeout, this, [this] { Answer(TextResponse(408, "request timeout", true), false); });
    connect(socket_, &QTcpSocket::readyRead, this, &SiteConnection::Read);
    // The timers stop first so that neither fires between the disconnect and the deletion. The
    // socket is the sender of this signal, hence deleteLater and not delete.
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
      idle_.stop();
      deadline_.stop();
      onGone_();
      socket_->deleteLater();
    });
    deadline_.start();  // the first request is due from the start
  }

 private:
  void Read() {
    idle_.stop();
    // A running deadline is left alone, so more bytes do not buy more time: with 5000 ms, a
    // request begun at 0 s is cut at 5 s even if a byte came at 4.9 s.
    if (!deadline_.isActive()) deadline_.start();  // the first byte of a request
    parser_.Feed(socket_->readAll());
    HttpRequest request;
    // One read may hold several requests, so the loop goes on until the parser wants more bytes.
    // The state is tested each time because an answer or the peer may have ended the connection.
    while (socket_->state() == QAbstractSocket::ConnectedState) {
      const auto status = parser_.Next(request);
      if (status == HttpRequestParser::Status::NeedMore) {
        // Leftover bytes are the start of a request, whose deadline keeps running. With none left,
        // the connection counts as idle.
        if (!parser_.HasPendingBytes()) {
          deadline_.stop();
          idle_.start();
        }
        return;
      }
      // After a malformed request there is no telling where the next one starts, so the connection
      // cannot be used further.
      if (status == HttpRequestParser::Status::Bad) {
        Answer(TextResponse(400, "bad request", true), false);
        return;
      }
      HttpResponse response = site_->Route(request);
      if (!request.KeepAlive()) response.close = true;
      Answer(response, request.method == "HEAD");
      if (response.close) return;
      deadline_.start();  // bytes of the next request, if any, are due from now
    }
  }

  void Answer(const HttpResponse& response, bool headOnly) {
    socket_->write(response.Serialize(headOnly));
    if (response.close) {
      idle_.stop();
      deadline_.stop();
      // Bytes already written are still sent before the socket closes; abort would discard them.
      socket_->disconnectFromHost();
    }
  }

  QTcpSocket* socket_;
  SiteServer* site_;
  std::function<void()> onGone_;
  HttpRequestParser parser_;
  QTimer idle_;
  QTimer deadline_;
};

}  // namespace

QByteArray HttpResponse::Serialize(bool headOnly) const {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) + "\r\n";
  // A 204 has no body in HTTP, so it carries neither a type nor a length. For the other statuses
  // the length tells a client on a kept connection where the answer ends; with HEAD it is still
  // the size of the body left out.
  if (status != 204) {
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  }
  for (const auto& [name, value] : extraHeaders) out += name + ": " + value + "\r\n";
  if (close) out += "Connection: close\r\n";
  out += "\r\n";
  if (!headOnly && status != 204) out += body;
  return out;
}

// options_ and log_ are declared before outbox_ and mapSite_ and so are filled first. The
// initializers below must read these members, as the parameters have been moved from.
SiteServer::SiteServer(Options options, LogSink log, Clock clock, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      log_(std::move(log)),
      clock_(std::move(clock)),
      outbox_(options_.outboxPath, options_.sendmailProgram, log_),
      mapSite_(options_.map) {
  connect(&server_, &QTcpServer::newConnection, this, &SiteServer::Accept);
}

bool SiteServer::Start() {
  if (!server_.listen(options_.address, options_.port)) {
    log_(QStringLiteral("cannot listen on %1:%2: %3")
             .arg(options_.address.toString())
             .arg(options_.port)
             .arg(server_.errorString()));
    return false;
  }
  log_(QStringLiteral("site listening on %1:%2, outbox %3")
           .arg(options_.address.toString())
           .arg(server_.serverPort())
           .arg(options_.outboxPath));
  return true;
}

void SiteServer::Accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    const QHostAddress peer = socket->peerAddress();
    // Looking up a new address creates an entry of 0, which the refusal below removes again;
    // otherwise refused addresses would pile up in the table.
    int& fromPeer = perAddress_[peer];
    if (connections_ >= options_.maxConnections || fromPeer >= options_.maxPerAddress) {
      if (fromPeer == 0) perAddress_.remove(peer);
      socket->write(TextResponse(503, "busy", true).Serialize(false));
      socket->disconnectFromHost();
      // The close may already be complete here, its signal gone by, so a handler connected now
      // would not run.
      if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
      else
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      continue;
    }
    ++connections_;
    ++fromPeer;
    // The address is captured by value because a disconnected socket no longer reports its peer.
    new SiteConnection(socket, this, options_, [this, peer] {
      --connections_;
      if (--perAddress_[peer] <= 0) perAddress_.remove(peer);
    });
  }
}

// The order matters: the paths that take POST, and /dummy/ with any method, come before the
// general refusal of everything but GET and HEAD. The map is asked after the site's own pages, and
// 404 is what remains.
HttpResponse SiteServer::Route(const HttpRequest& request) {
  const QByteArray& path = request.path;
  const bool get = request.method == "GET" || request.method == "HEAD";
  if (path == "/sendmail.php") return request.method == "POST" ? SendMail(request) : TextResponse(405, "use POST");
  if (path == "/base.php") {
    if (get || request.method == "POST") return BasePage(request);
    return TextResponse(405, "use GET or POST");
  }
  if (path.startsWith("/dummy/")) return HttpResponse{204, {}, {}, {}, false};
  if (!get) return TextResponse(405, "use GET");
  if (path == "/FAQs.html") return Page(SitePages::FaqPage());
  if (auto map = mapSite_.Route(request)) return *map;
  return TextResponse(404, "not found");
}

QByteArray SiteServer::SiteHost(const HttpRequest& request) const {
  const QByteArray host = request.Header("host");
  if (IsHostText(host)) return host;
  // The port is asked of the listening socket, since a configured port 0 lets the system choose
  // one.
  return options_.address.toString().toLatin1() + ':' + QByteArray::number(server_.serverPort());
}

HttpResponse SiteServer::BasePage(const HttpRequest& request) {
  QByteArray form = request.query;
  if (request.method == "POST") {
    const QByteArray type = request.Header("content-type").toLower();
    // The prefix test also admits a type followed by parameters such as a charset.
    if (!type.startsWith("application/x-www-form-urlencoded")) return TextResponse(400, "form data expected", true);
    form = request.body;
  }
  // The field's bytes as they were written, before any text conversion.
  QByteArray text;
  // The first TxtG counts, even when it is empty; later ones are ignored.
  for (const QByteArray& pair : form.split('&'))
    if (pair.startsWith("TxtG=")) {
      text = FormCodec::Decode(QByteArrayView(pair).sliced(5));
      break;
    }
  if (text.isEmpty()) return Page(SitePages::BasePage());
  // Every byte is escaped, so a line break in the text arrives in the header as %0D%0A and does
  // not end it.
  const QByteArray location = "http://" + SiteHost(request) + "/dummy/G" + FormCodec::EscapeAll(text);
  log_(QStringLiteral("base page report: %1 bytes").arg(text.size()));
  return HttpResponse{303, "text/plain; charset=utf-8", "See Other\r\n", {{"Location", location}}, false};
}

// The values come from the query alone; a body is not looked at. An unusable recipient is refused
// before Deliver, so such a mail leaves no trace in the outbox.
HttpResponse SiteServer::SendMail(const HttpRequest& request) {
  const QHash<QString, QString> values = FormCodec::ParseQuery(request.query);
  OutgoingMail mail{values.value("To"), values.value("Subject"), values.value("Message")};
  if (!MailOutbox::IsAcceptableRecipient(mail.to)) {
    log_(QStringLiteral("mail refused: unusable recipient"));
    return TextResponse(400, "unusable recipient");
  }
  if (!outbox_.Deliver(mail, clock_())) return TextResponse(500, "outbox not writable");
  return TextResponse(200, "OK");
}
