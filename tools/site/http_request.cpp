/*
 * Cuts whole requests out of a growing byte buffer. Bytes are fed as they come and Next is called
 * for each request, since one read may hold several or only a part. Next looks for the blank line
 * that ends the head, has ParseHead check it and find the body length, and takes both from the
 * buffer only when the body is complete. Bad is final: bad_ makes every later call fail too.
 */
#include "http_request.h"

namespace {

bool IsToken(const QByteArray& text) {
  if (text.isEmpty()) return false;
  for (char c : text)
    if (c <= 32 || c >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c)) return false;
  return true;
}

bool HasControl(QByteArrayView text) {
  // The test for c >= 0 lets bytes above 127 pass where char is signed.
  for (char c : text)
    if ((c >= 0 && c < 32 && c != '\t') || c == 127) return true;
  return false;
}

}  // namespace

QByteArray HttpRequest::Header(const QByteArray& lowerName) const {
  // The first match wins; a missing header and an empty one look the same to the caller.
  for (const auto& [name, value] : headers)
    if (name == lowerName) return value;
  return {};
}

bool HttpRequest::KeepAlive() const {
  const QByteArray connection = Header("connection").toLower();
  // HTTP/1.0 closes unless asked to stay open, HTTP/1.1 stays open unless asked to close.
  if (version == "HTTP/1.0") return connection == "keep-alive";
  return connection != "close";
}

HttpRequestParser::Status HttpRequestParser::Next(HttpRequest& request) {
  if (bad_) return Status::Bad;
  const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
  if (headEnd < 0) {
    // Stops a head that never ends from filling the buffer.
    if (buffer_.size() > kMaxHeadBytes) bad_ = true;
    return bad_ ? Status::Bad : Status::NeedMore;
  }
  if (headEnd > kMaxHeadBytes) {
    bad_ = true;
    return Status::Bad;
  }
  HttpRequest parsed;
  qsizetype bodyLength = 0;
  if (ParseHead(buffer_.left(headEnd), parsed, bodyLength) == Status::Bad) {
    bad_ = true;
    return Status::Bad;
  }
  // The 4 is the blank line's "\r\n\r\n": a head of 100 bytes with a body of 10 needs 114.
  const qsizetype total = headEnd + 4 + bodyLength;
  if (buffer_.size() < total) return Status::NeedMore;
  parsed.body = buffer_.mid(headEnd + 4, bodyLength);
  buffer_.remove(0, total);
  request = std::move(parsed);
  return Status::Ready;
}

HttpRequestParser::Status HttpRequestParser::ParseHead(const QByteArray& head, HttpRequest& request,
                                                       qsizetype& bodyLength) {
  if (head.contains('\n') && head.count('\n') != head.count("\r\n")) return Status::Bad;  // bare LF
  const QList<QByteArray> lines = head.split('\n');
  const auto withoutCr = [](QByteArray text) {
    if (text.endsWith('\r')) text.chop(1);
    return text;
  };
  // Request line: method, target (which may hold blanks the client did not escape), version.
  const QByteArray line = withoutCr(lines.first());
  const qsizetype firstBlank = line.indexOf(' ');
  const qsizetype lastBlank = line.lastIndexOf(' ');
  if (firstBlank <= 0 || lastBlank <= firstBlank + 1) return Status::Bad;
  request.method = line.left(firstBlank);
  // In "GET /a b HTTP/1.1" the blanks used are at 3 and 8, so 4 characters, "/a b", are the
  // target.
  request.target = line.mid(firstBlank + 1, lastBlank - firstBlank - 1);
  request.version = line.mid(lastBlank + 1);
  if (!IsToken(request.method) || (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") ||
      !request.target.startsWith('/') || request.target.contains('\r'))
    return Status::Bad;
  const qsizetype question = request.target.indexOf('?');
  request.path = question < 0 ? request.target : request.target.left(question);
  request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);

  if (lines.size() - 1 > kMaxHeaders) return Status::Bad;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray header = withoutCr(lines[i]);
    const qsizetype colon = header.indexOf(':');
    if (colon <= 0) return Status::Bad;
    const QByteArray name = header.left(colon).toLower();
    const QByteArray value = header.mid(colon + 1).trimmed();
    if (!IsToken(name) || HasControl(value)) return Status::Bad;
    request.headers.append({name, value});
  }
  if (!request.Header("transfer-encoding").isEmpty()) return Status::Bad;
  bodyLength = 0;
  bool seenLength = false;
  for (const auto& [name, value] : request.headers) {
    if (name != "content-length") continue;
    bool ok = false;
    const qlonglong length = value.toLongLong(&ok);
    // Repeated lengths are accepted only when they agree. The digit check below is still needed,
    // because toLongLong also takes a sign, as in "+5".
    if (!ok || length < 0 || length > kMaxBodyBytes || (seenLength && length != bodyLength)) return Status::Bad;
    for (char c : value)
      if (c < '0' || c > '9') return Status::Bad;
    bodyLength = length;
    seenLength = true;
  }
  return Status::Ready;
}
