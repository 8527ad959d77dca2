#pragma once
// A small, strict HTTP/1.x request reader for the site. It takes bytes as they arrive and
// hands out whole requests; anything it cannot take (oversized, malformed, a transfer coding)
// is an error, which the server answers with 400 and a close.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>

struct HttpRequest {
  QByteArray method;
  QByteArray target;                             // as sent: path and query
  QByteArray path;                               // before "?"
  QByteArray query;                              // after "?", may be empty
  QByteArray version;                            // "HTTP/1.1" or "HTTP/1.0"
  QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, values trimmed
  QByteArray body;

  QByteArray Header(const QByteArray& lowerName) const;
  bool KeepAlive() const;
};

class HttpRequestParser {
 public:
  static constexpr qsizetype kMaxHeadBytes = 16 * 1024;  // request line and headers
  static constexpr int kMaxHeaders = 64;
  static constexpr qsizetype kMaxBodyBytes = 64 * 1024;

  void Feed(const QByteArray& bytes) { buffer_ += bytes; }
  // Part of a request has come (a request in progress, not an idle connection).
  bool HasPendingBytes() const { return !buffer_.isEmpty(); }

  enum class Status { NeedMore, Ready, Bad };
  // Ready fills request and removes it from the buffer; Bad leaves the reader spent.
  Status Next(HttpRequest& request);

 private:
  Status ParseHead(const QByteArray& head, HttpRequest& request, qsizetype& bodyLength);

  QByteArray buffer_;
  bool bad_ = false;
};
