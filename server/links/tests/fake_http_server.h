/*
 * Keeps a separate byte buffer for each connection, adds what arrives and cuts off each complete
 * request. A request is recorded first, then passed to the handler, whose answer is written back
 * on the same socket. It all runs in the event loop of the thread that owns the server, so a test
 * has to let that loop run and can read the requests in between without a lock.
 */
#pragma once
// A tiny HTTP peer for the links tests: records every request (head, and body by
// Content-Length) per connection and answers each through a handler.
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

struct FakeRequest {
  QByteArray head;  // request line and headers, up to and including the empty line
  QByteArray body;
  int connection = 0;
  QByteArray RequestLine() const { return head.left(head.indexOf("\r\n")); }
};

// The bytes go out unchanged, so a handler writes status line, headers and empty line itself.
struct FakeAnswer {
  QByteArray bytes;
  bool close = false;
};

class FakeHttpServer : public QObject {
 public:
  using Handler = std::function<FakeAnswer(const FakeRequest&)>;

  explicit FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        const int id = ++connections;
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, id, buffer] {
          *buffer += socket->readAll();
          // One read may hold several requests or a part of one.
          for (;;) {
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            FakeRequest request{buffer->left(end + 4), {}, id};
            const qsizetype length = ContentLength(request.head);
            // An incomplete body leaves the buffer untouched; the next readyRead looks at the same
            // head again.
            if (buffer->size() < end + 4 + length) return;
            request.body = buffer->mid(end + 4, length);
            buffer->remove(0, end + 4 + length);
            requests.append(request);
            const FakeAnswer answer = handler_(request);
            socket->write(answer.bytes);
            if (answer.close) {
              socket->disconnectFromHost();
              return;
            }
          }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  bool Listen(quint16 port = 0) { return server_.listen(QHostAddress::LocalHost, port); }
  void Close() { server_.close(); }
  quint16 Port() const { return server_.serverPort(); }

  static FakeAnswer Ok(const QByteArray& body = "OK") {
    return {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body, false};
  }

  QList<FakeRequest> requests;
  int connections = 0;

 private:
  static qsizetype ContentLength(const QByteArray& head) {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() drops; no
    // such header means no body.
    for (const QByteArray& line : head.split('\n'))
      if (line.toLower().startsWith("content-length:")) return line.mid(15).trimmed().toLongLong();
    return 0;
  }
  QTcpServer server_;
  Handler handler_;
};
