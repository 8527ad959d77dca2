#pragma once
// DisplayRequest: the one message a display sends on the display port, a text without header:
//   IDs "~" Start "~" End "~~"
// IDs: 12-character unit IDs back to back; Start, End: UTC date texts (request_date.h).
// A request may arrive in pieces, and several may arrive together: RequestBuffer keeps the
// bytes that no complete request has consumed yet, up to a size bound.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct DisplayRequest {
  QString ids;        // as received; every complete 12-character group is one unit
  QString startText;  // as received
  QString endText;
  QDateTime start;  // UTC
  QDateTime end;
  QStringList UnitIds() const;  // the complete 12-character groups, in request order
};

class RequestBuffer {
 public:
  // A display needs 12 characters per unit (at most 9999 units) and two short dates.
  static constexpr qsizetype kMaxBytes = 256 * 1024;

  enum class Status { NeedMore, Request, BadRequest };
  struct Result {
    Status status = Status::NeedMore;
    DisplayRequest request;  // for Request
    QString problem;         // for BadRequest
  };

  // Appends received bytes. False (and nothing kept) when the buffer would pass kMaxBytes.
  bool Append(const QByteArray& bytes);
  // Takes the next complete request from the front of the buffer.
  Result Next();
  void Clear() { buffer_.clear(); }
  qsizetype Size() const { return buffer_.size(); }

 private:
  QByteArray buffer_;
};
