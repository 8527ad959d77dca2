/*
 * Checks how a display's request is read. RequestDate turns one date text into a UTC time or
 * refuses it; RequestBuffer gathers the bytes as they come and cuts off one request at each "~~".
 * The tests append bytes and call Next, which gives a request, a bad request with its problem
 * text, or NeedMore. The last test feeds random pieces and checks that whatever comes out as a
 * request has dates within the permitted years.
 */
#include "display_request.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRandomGenerator>

#include "request_date.h"

namespace {

TEST(RequestDate, ReadsTheDisplaysMonthFirstFormOnly) {
  struct Case {
    const char* text;
    QDateTime expected;  // invalid: refused
  };
  auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
  };
  const Case cases[] = {
      {"12/14/2026 9:05:00 PM", utc(2026, 12, 14, 21, 5, 0)},
      {"12/14/2026 8:00:00 AM", utc(2026, 12, 14, 8, 0, 0)},
      {"12/14/2026 12:00:00 AM", utc(2026, 12, 14, 0, 0, 0)},
      {"12/14/2026 12:30:00 PM", utc(2026, 12, 14, 12, 30, 0)},
      {"12/15/2026", utc(2026, 12, 15)},
      {"1/2/2026 23:59:59", utc(2026, 1, 2, 23, 59, 59)},  // 24-hour time
      {"2/29/2028", utc(2028, 2, 29)},
      {"1/1/2001", utc(2001, 1, 1)},
      {"12/31/2031 11:59:59 PM", utc(2031, 12, 31, 23, 59, 59)},
      {"14/12/2026", {}},              // day first
      {"2/30/2026", {}},               // no such day
      {"12/14/2026 13:00:00 PM", {}},  // no such hour
      {"12/14/2026 9:61:00", {}},
      {"12/31/2000", {}},  // outside what a record's time can hold
      {"1/1/2032", {}},
      {"2026-12-14", {}},
      {"", {}},
  };
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // the machine's locale plays no part
  for (const Case& c : cases) {
    const std::optional<QDateTime> got = RequestDate::Parse(QString::fromLatin1(c.text));
    if (c.expected.isValid()) {
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(*got, c.expected) << c.text;
    } else {
      EXPECT_FALSE(got) << c.text;
    }
  }
  // The default locale belongs to the whole process and must not stay German for the tests that
  // follow.
  QLocale::setDefault(QLocale::c());
}

TEST(RequestBuffer, TakesRequestsAsTheirEndArrives) {
  RequestBuffer buffer;
  // Cut in the middle of the end date, as a stream may deliver it.
  buffer.Append("0A1B2C3D4E5FABCDEF012345~12/14/2026 8:00:00 AM~12/15/");
  EXPECT_EQ(buffer.Next().status, RequestBuffer::Status::NeedMore);
  buffer.Append("2026~");
  EXPECT_EQ(buffer.Next().status, RequestBuffer::Status::NeedMore);  // one "~" is not the end
  // The first "~" joins the one that ended the last piece, so the end mark is found across two
  // appends.
  buffer.Append("~X~1/1/2026~1/2/2026~~rest");

  RequestBuffer::Result first = buffer.Next();
  ASSERT_EQ(first.status, RequestBuffer::Status::Request);
  // 24 ID characters make two IDs of 12.
  EXPECT_EQ(first.request.UnitIds(), QStringList({"0A1B2C3D4E5F", "ABCDEF012345"}));
  EXPECT_EQ(first.request.startText, "12/14/2026 8:00:00 AM");
  EXPECT_EQ(first.request.end, QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC));

  RequestBuffer::Result second = buffer.Next();
  ASSERT_EQ(second.status, RequestBuffer::Status::Request);
  EXPECT_TRUE(second.request.UnitIds().isEmpty());  // "X": no complete ID
  EXPECT_EQ(buffer.Next().status, RequestBuffer::Status::NeedMore);
  EXPECT_EQ(buffer.Size(), 4);  // "rest" starts the next request
}

TEST(RequestBuffer, RefusesUnreadableDatesAndBoundsItsSize) {
  RequestBuffer buffer;
  buffer.Append("0A1B2C3D4E5F0A1B2C3D4E5F1~yesterday~1/1/2026~~");
  const RequestBuffer::Result bad = buffer.Next();
  EXPECT_EQ(bad.status, RequestBuffer::Status::BadRequest);
  EXPECT_TRUE(bad.problem.contains("\"yesterday\""));

  // What a peer sent goes into a log line: one line, and not all of it.
  buffer.Append("0A1B2C3D4E5F~1/1/2026\r\nforged line" + QByteArray(100000, 'x') + "~1/2/2026~~");
  // The refused request before this one has left the buffer, so Next goes on with the request
  // behind it.
  const RequestBuffer::Result forged = buffer.Next();
  ASSERT_EQ(forged.status, RequestBuffer::Status::BadRequest);
  EXPECT_FALSE(forged.problem.contains('\n'));
  EXPECT_FALSE(forged.problem.contains('\r'));
  EXPECT_LT(forged.problem.size(), 100);

  RequestBuffer big;
  EXPECT_TRUE(big.Append(QByteArray(RequestBuffer::kMaxBytes, 'A')));
  // One byte over the limit is refused, and the size stays at the limit.
  EXPECT_FALSE(big.Append("B"));
  EXPECT_EQ(big.Size(), RequestBuffer::kMaxBytes);
}

TEST(RequestBuffer, AnyBytesInAnyPiecesGiveOnlyReadableRequests) {
  // The seed is constant, so a failing round comes back on the next run.
  QRandomGenerator random(20261217);
  // Repeated "~" and "/" make request ends and date-like texts more frequent.
  const QByteArray alphabet = "~~~~0123456789/// ::AMPamp0A1B2C3D4E5F\r\n\x00\xff";
  for (int round = 0; round < 2000; ++round) {
    RequestBuffer buffer;
    const int pieces = 1 + random.bounded(6);
    for (int p = 0; p < pieces; ++p) {
      QByteArray piece(random.bounded(60), '\0');
      for (char& c : piece) c = alphabet.at(random.bounded(int(alphabet.size())));
      buffer.Append(piece);
      // Next must use up bytes with each request or bad request, or this loop would not end.
      for (;;) {
        const RequestBuffer::Result next = buffer.Next();
        if (next.status == RequestBuffer::Status::NeedMore) break;
        if (next.status == RequestBuffer::Status::BadRequest) {
          EXPECT_FALSE(next.problem.isEmpty());
          continue;
        }
        // The order of the two is not checked here; a range that ends before it starts gives an
        // empty table in the history reader.
        ASSERT_TRUE(next.request.start.isValid() && next.request.end.isValid());
        EXPECT_GE(next.request.start.date().year(), RequestDate::kFirstYear);
        EXPECT_LE(next.request.end.date().year(), RequestDate::kLastYear);
        EXPECT_EQ(next.request.start.timeSpec(), Qt::UTC);
      }
    }
  }
}

}  // namespace
