/*
 * Cuts the display's byte stream into requests: Append collects bytes up to a bound, and Next
 * takes one request off the front and parses its dates. Until both separators and the closing pair
 * have arrived, Next leaves the buffer untouched.
 */
#include "display_request.h"

#include "request_date.h"

namespace {

// A peer's text as it may stand in a log line: one line, and not much of it.
QString Quoted(const QString& text) {
  constexpr qsizetype kShown = 40;
  QString shown = text.left(kShown);
  for (QChar& c : shown)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
  return QLatin1Char('"') + shown + (text.size() > kShown ? QStringLiteral("...\"") : QStringLiteral("\""));
}

}  // namespace

QStringList DisplayRequest::UnitIds() const {
  QStringList out;
  // An incomplete group at the end is ignored: 30 characters give two IDs, and the last 6 are
  // dropped.
  for (qsizetype i = 0; i + 12 <= ids.size(); i += 12) out.append(ids.mid(i, 12));
  return out;
}

bool RequestBuffer::Append(const QByteArray& bytes) {
  if (buffer_.size() + bytes.size() > kMaxBytes) return false;
  buffer_.append(bytes);
  return true;
}

RequestBuffer::Result RequestBuffer::Next() {
  Result result;
  const qsizetype p1 = buffer_.indexOf('~');
  if (p1 < 0) return result;
  const qsizetype p2 = buffer_.indexOf('~', p1 + 1);
  if (p2 < 0) return result;
  const qsizetype p3 = buffer_.indexOf("~~", p2 + 1);
  if (p3 < 0) return result;

  // For "0123456789AB~S~E~~" the marks lie at 12, 14 and 16, and 18 bytes are removed.
  DisplayRequest& r = result.request;
  r.ids = QString::fromLatin1(buffer_.left(p1));
  r.startText = QString::fromLatin1(buffer_.mid(p1 + 1, p2 - p1 - 1));
  r.endText = QString::fromLatin1(buffer_.mid(p2 + 1, p3 - p2 - 1));
  // Removed before the dates are parsed, so a bad request is consumed too.
  buffer_.remove(0, p3 + 2);

  const std::optional<QDateTime> start = RequestDate::Parse(r.startText);
  const std::optional<QDateTime> end = RequestDate::Parse(r.endText);
  if (!start || !end) {
    result.status = Status::BadRequest;
    result.problem = QStringLiteral("Type mismatch: request date ") + Quoted(!start ? r.startText : r.endText);
    return result;
  }
  r.start = *start;
  r.end = *end;
  result.status = Status::Request;
  return result;
}
