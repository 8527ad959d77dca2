/*
 * Writes hour files into a temporary folder and checks which records come back from HistoryReader
 * and HistoryReply. File names begin with year, month, day and hour in two digits each, so
 * "26031015-" is 10 March 2026, 15 h. The number given to Record comes back as the second value
 * from Points, so the tests use it to tell records apart and to check their order. The last two
 * tests plan a HistoryReply, then take it in pieces until Done and compare the bytes with a frame
 * built in one go.
 */
#include "history_reader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data_frame.h"
#include "history_reply.h"
#include "links_test_support.h"

using LinksTest::Packed;
using LinksTest::Points;
using LinksTest::Record;
using LinksTest::WriteHourFile;

namespace {

const QString kUnit = "0A1B2C3D4E5F";
// This unit's files are found by hour of the day, whatever their date.
const QString kDemo = "000000000007";

QDateTime Utc(int y, int mo, int d, int h, int mi, int s) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

class HistoryReaderTest : public ::testing::Test {
 protected:
  QString Folder() const { return dir_.path() + "/"; }
  // Asks for one unit, so only table 0 matters; the reader's problems are dropped here, and a test
  // that needs them calls the reader itself.
  QByteArray Collect(const QString& unit, const QDateTime& start, const QDateTime& end) {
    return HistoryReader(Folder()).CollectDataPoints({unit}, start, end).tables.value(0);
  }
  QTemporaryDir dir_;
};

TEST_F(HistoryReaderTest, RangeInsideOneHourIncludesBothEnds) {
  QByteArray file;
  for (int minute : {5, 10, 20, 30, 40}) file += Record(Packed(2026, 3, 10, 15, minute, 0), minute);
  WriteHourFile(Folder(), kUnit, "26031015-26031010_5", file);

  // Minutes 10 and 30 lie exactly on the ends and count; 5 and 40 fall out though they are in the
  // same file.
  const QByteArray table = Collect(kUnit, Utc(2026, 3, 10, 15, 10, 0), Utc(2026, 3, 10, 15, 30, 0));
  const auto points = Points(table);
  ASSERT_EQ(points.size(), 3);
  EXPECT_EQ(points[0].second, 30);  // newest first
  EXPECT_EQ(points[1].second, 20);
  EXPECT_EQ(points[2].second, 10);
  EXPECT_EQ(points[0].first, Packed(2026, 3, 10, 15, 30, 0));
}

TEST_F(HistoryReaderTest, HoursAreWalkedNewestFirstAndGapsGiveNothing) {
  WriteHourFile(Folder(), kUnit, "26031010-x",
                Record(Packed(2026, 3, 10, 10, 0, 0), 1) + Record(Packed(2026, 3, 10, 10, 59, 59), 2));
  WriteHourFile(Folder(), kUnit, "26031012-x",
                Record(Packed(2026, 3, 10, 12, 0, 0), 3) + Record(Packed(2026, 3, 10, 12, 15, 0), 4) +
                    Record(Packed(2026, 3, 10, 12, 15, 1), 5));
  // Hours 9 and 11 have no file. In hour 12 the record at 12:15:01 is one second past the end, so
  // numbers 4 and 3 remain, then 2 and 1 from hour 10.
  const auto points = Points(Collect(kUnit, Utc(2026, 3, 10, 9, 30, 0), Utc(2026, 3, 10, 12, 15, 0)));
  ASSERT_EQ(points.size(), 4);
  EXPECT_EQ(points[0].second, 4);
  EXPECT_EQ(points[1].second, 3);
  EXPECT_EQ(points[2].second, 2);
  EXPECT_EQ(points[3].second, 1);
}

TEST_F(HistoryReaderTest, EndBeforeStartGivesEmptyTables) {
  WriteHourFile(Folder(), kUnit, "26031010-x", Record(Packed(2026, 3, 10, 10, 30, 0)));
  // The record at 10:30 lies between the two times, so a reader that swapped them would return it.
  EXPECT_TRUE(Collect(kUnit, Utc(2026, 3, 10, 10, 40, 0), Utc(2026, 3, 10, 10, 20, 0)).isEmpty());
  EXPECT_TRUE(Collect(kUnit, Utc(2026, 3, 11, 0, 0, 0), Utc(2026, 3, 10, 0, 0, 0)).isEmpty());
}

TEST_F(HistoryReaderTest, WalkCrossesMonthAndYearBoundaries) {
  WriteHourFile(Folder(), kUnit, "25123123-x", Record(Packed(2025, 12, 31, 23, 59, 0), 1));
  WriteHourFile(Folder(), kUnit, "26010100-x", Record(Packed(2026, 1, 1, 0, 1, 0), 2));
  WriteHourFile(Folder(), kUnit, "26020100-x", Record(Packed(2026, 2, 1, 0, 1, 0), 3));
  // The end is the very second of record 3. The walk has to step from February to January and from
  // January to December of the year before.
  const auto points = Points(Collect(kUnit, Utc(2025, 12, 31, 0, 0, 0), Utc(2026, 2, 1, 0, 1, 0)));
  ASSERT_EQ(points.size(), 3);
  EXPECT_EQ(points[0].second, 3);
  EXPECT_EQ(points[2].second, 1);
}

TEST_F(HistoryReaderTest, PartialTrailingRecordAndEmptyFilesAreNotData) {
  QByteArray torn = Record(Packed(2026, 3, 10, 10, 1, 0), 1) + Record(Packed(2026, 3, 10, 10, 2, 0), 2);
  torn += Record(Packed(2026, 3, 10, 10, 3, 0), 3).left(9);  // a record being written
  WriteHourFile(Folder(), kUnit, "26031010-x", torn);
  // An empty file gives no records and, as the problem list below shows, no message either.
  WriteHourFile(Folder(), kUnit, "26031011-x", QByteArray());
  const auto points = Points(Collect(kUnit, Utc(2026, 3, 10, 0, 0, 0), Utc(2026, 3, 10, 23, 59, 59)));
  ASSERT_EQ(points.size(), 2);
  EXPECT_EQ(points[0].second, 2);

  // The odd length is logged with the file's name; older hours are still read.
  WriteHourFile(Folder(), kUnit, "26031009-x", Record(Packed(2026, 3, 10, 9, 1, 0), 9));
  const HistoryReader::Result result =
      HistoryReader(Folder()).CollectDataPoints({kUnit}, Utc(2026, 3, 10, 0, 0, 0), Utc(2026, 3, 10, 23, 59, 59));
  EXPECT_EQ(Points(result.tables.value(0)).size(), 3);
  // Two records of 14 bytes and the 9 bytes of the torn one make 37.
  EXPECT_EQ(result.problems, QStringList({"Error: Incorrect file length for file \"26031010-x\" (length = 37"}));
}

TEST_F(HistoryReaderTest, OnlyTheFirstFileOfAnHourCounts) {
  WriteHourFile(Folder(), kUnit, "26031010-26031005_5", Record(Packed(2026, 3, 10, 10, 1, 0), 1));
  WriteHourFile(Folder(), kUnit, "26031010-26031006_4", Record(Packed(2026, 3, 10, 10, 2, 0), 2));
  WriteHourFile(Folder(), kUnit, "2603101x-junk", Record(Packed(2026, 3, 10, 10, 3, 0), 3));
  const auto points = Points(Collect(kUnit, Utc(2026, 3, 10, 10, 0, 0), Utc(2026, 3, 10, 11, 0, 0)));
  // Two names begin with 26031010; the one ending in 05_5 comes first by name and gives the only
  // record.
  ASSERT_EQ(points.size(), 1);
  EXPECT_EQ(points[0].second, 1);
}

TEST_F(HistoryReaderTest, DemoUnitServesItsHourOfTheDayOnEveryDate) {
  // Three files for hour 14; the first listed serves both requested days, dated by the walk.
  WriteHourFile(Folder(), kDemo, "24010114-x", Record(Packed(2024, 1, 1, 14, 30, 5), 1));
  WriteHourFile(Folder(), kDemo, "24050514-x", Record(Packed(2024, 5, 5, 14, 31, 0), 2));
  WriteHourFile(Folder(), kDemo, "24090914-x", Record(Packed(2024, 9, 9, 14, 32, 0), 3));
  // Two days are walked and each takes 14:30:05 from the first file; numbers 2 and 3 must not
  // appear.
  const auto points = Points(Collect(kDemo, Utc(2026, 6, 1, 0, 0, 0), Utc(2026, 6, 2, 23, 59, 59)));
  ASSERT_EQ(points.size(), 2);
  EXPECT_EQ(points[0], qMakePair(Packed(2026, 6, 2, 14, 30, 5), 1));
  EXPECT_EQ(points[1], qMakePair(Packed(2026, 6, 1, 14, 30, 5), 1));

  // Days a month does not have are walked too: 31 April.
  const auto april = Points(Collect(kDemo, Utc(2026, 4, 30, 0, 0, 0), Utc(2026, 5, 1, 23, 0, 0)));
  // 30 April, 31 April and 1 May, newest first, so the day that does not exist is at index 1. A
  // packed time can hold it, a QDateTime could not.
  ASSERT_EQ(april.size(), 3);
  EXPECT_EQ(april[1].first, Packed(2026, 4, 31, 14, 30, 5));
}

TEST_F(HistoryReaderTest, UnitsKeepRequestOrderAndIDsThatAreNoFolderNamesGetNothing) {
  const QString other = "ABCDEF012345";
  WriteHourFile(Folder(), kUnit, "26031010-x", Record(Packed(2026, 3, 10, 10, 1, 0), 1));
  WriteHourFile(Folder(), other, "26031010-x", Record(Packed(2026, 3, 10, 10, 2, 0), 2));
  // Hour files outside the data folder that a path-like ID would reach.
  WriteHourFile(Folder(), "ABCDEFABC", "26031010-x", Record(Packed(2026, 3, 10, 10, 3, 0), 3));
  // The ID has 12 characters like a proper one, so its length alone would not rule it out.
  const HistoryReader::Result result =
      HistoryReader(Folder() + "Data/")
          .CollectDataPoints({"../ABCDEFABC"}, Utc(2026, 3, 10, 10, 0, 0), Utc(2026, 3, 10, 11, 0, 0));
  // The refused ID still gets a table, so tables keep the places of the requested IDs.
  ASSERT_EQ(result.tables.size(), 1);
  EXPECT_TRUE(result.tables[0].isEmpty());

  const HistoryReader::Result both = HistoryReader(Folder()).CollectDataPoints(
      {other, kUnit, other}, Utc(2026, 3, 10, 10, 0, 0), Utc(2026, 3, 10, 11, 0, 0));
  ASSERT_EQ(both.tables.size(), 3);
  EXPECT_EQ(Points(both.tables[0]).value(0).second, 2);
  EXPECT_EQ(Points(both.tables[1]).value(0).second, 1);
  EXPECT_EQ(both.tables[2], both.tables[0]);
}

}  // namespace

namespace {

// A reply is planned, then read again piece by piece: records appended meanwhile wait for the
// next request, a file changed under the planned records breaks the reply off.
TEST_F(HistoryReaderTest, AReplySendsWhatWasPlannedOrBreaksOff) {
  const QByteArray planned = Record(Packed(2026, 3, 10, 10, 1, 0), 1) + Record(Packed(2026, 3, 10, 10, 2, 0), 2);
  WriteHourFile(Folder(), kUnit, "26031010-x", planned);
  WriteHourFile(Folder(), kUnit, "26031011-x", Record(Packed(2026, 3, 10, 11, 1, 0), 3));
  const QDateTime start = Utc(2026, 3, 10, 0, 0, 0), end = Utc(2026, 3, 10, 23, 59, 59);
  // What an undisturbed reply sends, built in one go for comparison: 20 bytes before the records
  // and three records of 14, 62 bytes.
  const QByteArray whole =
      DataFrame::Build(kUnit.toLatin1(), HistoryReader(Folder()).CollectDataPoints({kUnit}, start, end).tables[0], {});

  HistoryReply appended(Folder(), kUnit, start, end, {});
  QStringList problems;
  appended.Plan(0, &problems);
  // Written after Plan: record 4 must not show up in what is sent.
  WriteHourFile(Folder(), kUnit, "26031010-x", planned + Record(Packed(2026, 3, 10, 10, 3, 0), 4));
  QString problem;
  QByteArray sent;
  while (!appended.Done()) sent += appended.Next(20, &problem);  // small pieces: whole hours each
  EXPECT_EQ(sent, whole);
  EXPECT_TRUE(problem.isEmpty());

  HistoryReply changed(Folder(), kUnit, start, end, {});
  changed.Plan(0, &problems);
  // Planned while the file also held number 4, and again three records now, so the length alone
  // does not show the change.
  WriteHourFile(Folder(), kUnit, "26031010-x", Record(Packed(2026, 3, 10, 10, 1, 30), 5) + planned);
  sent.clear();
  while (!changed.Done()) sent += changed.Next(20, &problem);
  EXPECT_TRUE(problem.contains("26031010-x")) << problem.toStdString();
  EXPECT_LT(sent.size(), whole.size());
  // Next reports the break through its own problem text; the list filled by Plan stays empty.
  EXPECT_TRUE(problems.isEmpty());
}

// A frame's length field has room for so many records: a reply that would pass it sends the
// newest whole hours that fit, under a header that matches them, and says so.
TEST_F(HistoryReaderTest, AReplyPastTheFrameLimitKeepsItsNewestHours) {
  const QByteArray newest = Record(Packed(2026, 3, 10, 11, 1, 0), 3);
  WriteHourFile(Folder(), kUnit, "26031010-x",
                Record(Packed(2026, 3, 10, 10, 1, 0), 1) + Record(Packed(2026, 3, 10, 10, 2, 0), 2));
  WriteHourFile(Folder(), kUnit, "26031011-x", newest);
  HistoryReply reply(Folder(), kUnit, Utc(2026, 3, 10, 0, 0, 0), Utc(2026, 3, 10, 23, 59, 59), {});
  // Hour 11 has one record and hour 10 two, three in all. Hour 10 is left out whole rather than
  // cut to fill the one free place.
  reply.SetMaxRecords(2);
  QStringList problems;
  reply.Plan(0, &problems);
  QString problem;
  QByteArray sent;
  while (!reply.Done()) sent += reply.Next(1 << 20, &problem);
  // Built from the one kept record, so the length and hash sent must already be those of the
  // shortened reply.
  EXPECT_EQ(sent, DataFrame::Build(kUnit.toLatin1(), newest, {}));
  EXPECT_TRUE(problem.isEmpty());
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems[0].contains("newest 1 records")) << problems[0].toStdString();
}

}  // namespace
