#include "hour_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "data_store.h"
#include "packet_maps.h"
#include "test_records.h"

namespace {

class HourFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = dir_.path() + "/Data/";
    QDir().mkpath(data_ + "0A0B0C0D0E0F");
  }
  // Files one packet of records (keys = seconds of the hour 15) and returns the file's keys.
  QList<int> Packet(const QList<int>& seconds) {
    hours_.BeginPacket("0A0B0C0D0E0F");
    for (int s : seconds) {
      const QByteArray bytes = RecordAt(s).Bytes();
      hours_.Insert(
          RecordAt(s).Time(), bytes.constData(), [] { return QString("24031010"); }, "5");
    }
    store_.Commit(hours_.TakeChanges());
    hours_.Committed();
    return Keys();
  }
  QList<int> Keys() {
    QFile f(data_ + "0A0B0C0D0E0F/24031015-24031010_5");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QList<int> keys;
    for (qsizetype i = 0; i + kRecordSize <= bytes.size(); i += kRecordSize) {
      const PackedTime t = DPRecord::Read(bytes, i).Time();
      keys.append(t.minute * 60 + t.second);
    }
    return keys;
  }
  QTemporaryDir dir_;
  QString data_;
  QStringList logLines_;
  DataStore store_{dir_.path() + "/Data/"};
  HourFiles hours_{dir_.path() + "/Data/", [this](const QString& line) { logLines_ << line; }, &store_};
};

TEST_F(HourFilesTest, InOrderRecordsAppendUnderTheFirstName) {
  EXPECT_EQ(Packet({1, 2, 3}), (QList<int>{1, 2, 3}));
  hours_.BeginPacket("0A0B0C0D0E0F");
  const QByteArray r = RecordAt(4).Bytes();
  hours_.Insert(
      RecordAt(4).Time(), r.constData(), [] { return QString("24031010"); }, "5");
  const FileChanges changes = hours_.TakeChanges();
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0].kind, FileChange::Kind::kAppend);
  EXPECT_EQ(changes[0].offset, 3 * kRecordSize);
  EXPECT_TRUE(logLines_.isEmpty());
}

TEST_F(HourFilesTest, AnExistingFileKeepsItsNameWhateverItsLocalPart) {
  QFile f(data_ + "0A0B0C0D0E0F/24031015-24031011_5");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  HourFiles fresh(data_, [](const QString&) {});
  EXPECT_EQ(fresh.ExistingName("0A0B0C0D0E0F", "24031015"), "24031015-24031011_5");
  fresh.BeginPacket("0A0B0C0D0E0F");
  const QByteArray r = RecordAt(7).Bytes();
  ASSERT_TRUE(fresh.Insert(
      RecordAt(7).Time(), r.constData(), [] { return QString("24031010"); }, "5"));
  const FileChanges changes = fresh.TakeChanges();
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0].path, "0A0B0C0D0E0F/24031015-24031011_5");
}

TEST_F(HourFilesTest, BackwardsKeysStaySortedAndLogSystemError) {
  Packet({10, 50});
  // The scan stood after 10 when 5 came; the file still ends sorted. Keys carry the low bits
  // of the hour (15 = F).
  EXPECT_EQ(Packet({40, 5}), (QList<int>{5, 10, 40, 50}));
  ASSERT_EQ(logLines_.size(), 1);
  EXPECT_EQ(logLines_[0], "System Error #1: GG_new = \"F005\", GG_old = \"F028\"");
}

TEST_F(HourFilesTest, DuplicateSecondsAreNotStored) {
  Packet({10, 20, 30});
  // Within one packet, across packets, and one behind the scan position.
  EXPECT_EQ(Packet({20, 25, 25, 10}), (QList<int>{10, 20, 25, 30}));
  EXPECT_EQ(logLines_.size(), 2);  // 25 after 25, 10 after 25
}

// Appending takes only the last stored second of a file (kept from our last write, or read
// from the file's end when the file changed since); a record before it brings in the whole
// file. Records added by hand at the end are not passed over, and a duplicate of any second
// on file is found.
TEST_F(HourFilesTest, AppendsFollowTheLastStoredSecondAndEarlierRecordsMergeIntoTheWholeFile) {
  EXPECT_EQ(Packet({10, 20}), (QList<int>{10, 20}));
  {
    QFile f(data_ + "0A0B0C0D0E0F/24031015-24031010_5");
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(RecordAt(30).Bytes());
  }
  EXPECT_EQ(Packet({25, 40}), (QList<int>{10, 20, 25, 30, 40}));
  EXPECT_EQ(Packet({41, 42}), (QList<int>{10, 20, 25, 30, 40, 41, 42}));
  EXPECT_EQ(Packet({43, 30, 44}), (QList<int>{10, 20, 25, 30, 40, 41, 42, 43, 44}));
  EXPECT_EQ(Packet({44}), (QList<int>{10, 20, 25, 30, 40, 41, 42, 43, 44}));
  // A packet dropped half-way takes back what it appended, in either form.
  hours_.BeginPacket("0A0B0C0D0E0F");
  for (int second : {50, 51, 5}) {
    const QByteArray bytes = RecordAt(second).Bytes();
    hours_.Insert(
        RecordAt(second).Time(), bytes.constData(), [] { return QString("24031010"); }, "5");
  }
  hours_.DropPacket();
  EXPECT_TRUE(hours_.TakeChanges().isEmpty());
  hours_.Committed();
  EXPECT_EQ(Packet({45}), (QList<int>{10, 20, 25, 30, 40, 41, 42, 43, 44, 45}));
}

// An operator's hand works on the files while the server runs: a file put in place for an hour
// the server had not listed, and a file rewritten with the same length, keep their records.
TEST_F(HourFilesTest, FilesChangedByHandAreNeitherShadowedNorOverwritten) {
  const QString byHand = data_ + "0A0B0C0D0E0F/24031015-24031011_5";
  EXPECT_EQ(hours_.ExistingName("0A0B0C0D0E0F", "24031015"), "");  // listed: no file for hour 15 yet
  {
    QFile f(byHand);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RecordAt(1).Bytes() + RecordAt(3).Bytes());
  }
  Packet({2});
  EXPECT_FALSE(QFile::exists(data_ + "0A0B0C0D0E0F/24031015-24031010_5"));  // no second file for the hour
  QFile f(byHand);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  EXPECT_EQ(f.readAll(), RecordAt(1).Bytes() + RecordAt(2).Bytes() + RecordAt(3).Bytes());

  // Rewritten with the same length (records 4, 5, 6 in place of 1, 2, 3), a clock tick later:
  // file times move in ticks of the kernel's coarse clock.
  QThread::msleep(30);
  f.seek(0);
  f.write(RecordAt(4).Bytes() + RecordAt(5).Bytes() + RecordAt(6).Bytes());
  f.close();
  Packet({7});
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), RecordAt(4).Bytes() + RecordAt(5).Bytes() + RecordAt(6).Bytes() + RecordAt(7).Bytes());
}

TEST(PacketMapsTest, RebuildsAWrongLengthAndRefusesNumbersPastTheMap) {
  QTemporaryDir dir;
  const QString data = dir.path() + "/";
  QDir().mkpath(data + "Log_U");
  QFile f(data + "Log_U/Log");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(8192, '\0'));
  f.close();
  PacketMaps maps(data);
  const auto change = maps.Mark("U", 3, false, 255);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->kind, FileChange::Kind::kReplace);
  QByteArray expected(16384, '\xff');
  expected[3] = '\1';
  EXPECT_EQ(change->bytes, expected);
  DataStore(data).Commit({*change});
  const auto partial = maps.Mark("U", 16383, true, 0);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->kind, FileChange::Kind::kWriteAt);
  EXPECT_EQ(partial->bytes, QByteArray(1, '\xfe'));
  EXPECT_FALSE(maps.Mark("U", 16384, false, 0));
}

}  // namespace
