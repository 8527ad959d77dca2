#include "hour_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

#include "data_store.h"
#include "packet_maps.h"
#include "test_records.h"

namespace {

// Files one packet of the unit's records (seconds of the hour 15) and commits it.
void FilePacket(HourFiles& hours, DataStore& store, const QString& unit, const QList<int>& seconds) {
  store.BeginBatch();
  hours.BeginBatch();
  hours.BeginPacket(unit);
  for (int s : seconds) {
    const QByteArray bytes = RecordAt(s).Bytes();
    hours.Insert(
        RecordAt(s).Time(), bytes.constData(), [] { return QString("24031010"); }, "5");
  }
  store.Commit(hours.TakeChanges());
  hours.Committed();
}

class HourFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = dir_.path() + "/Data/";
    QDir().mkpath(data_ + "0A0B0C0D0E0F");
  }
  // Files one packet of records (keys = seconds of the hour 15) and returns the file's keys.
  QList<int> Packet(const QList<int>& seconds) {
    FilePacket(hours_, store_, "0A0B0C0D0E0F", seconds);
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

QByteArray Records(const QList<int>& seconds) {
  QByteArray bytes;
  for (int s : seconds) bytes += RecordAt(s).Bytes();
  return bytes;
}

QList<int> Seconds(int from, int to) {
  QList<int> seconds;
  for (int s = from; s <= to; ++s) seconds << s;
  return seconds;
}

// A server's hour files and store on a data folder of its own, with unit U.
struct FreshStore {
  FreshStore() { QDir().mkpath(data + "U"); }
  QTemporaryDir dir;
  QString data = dir.path() + "/";
  QStringList log;
  DataStore store{data};
  HourFiles hours{data, [this](const QString& line) { log << line; }, &store};
  static constexpr char kFile[] = "U/24031015-24031010_5";
  void Packet(const QList<int>& seconds) { FilePacket(hours, store, "U", seconds); }
  QByteArray Folder() const {  // every hour file of the unit, in name order
    QByteArray all;
    for (const QString& name : QDir(data + "U").entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
      QFile f(data + "U/" + name);
      if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
  }
};

// A file out of time order (as an older server left it, placing a record where its scan stood, or
// edited by hand) gets seconds sent again found wherever they stand: each second is on file once,
// and the file is written back in order (a later second further up is no reason to append again).
TEST(HourFilesOutOfOrder, SecondsSentAgainAreStoredOnceAndTheFileIsPutInOrder) {
  QList<int> tailSwapped = Seconds(0, 52), headSwapped = Seconds(0, 52), lastFirst = Seconds(0, 51);
  tailSwapped.swapItemsAt(49, 51);
  headSwapped.swapItemsAt(3, 4);
  lastFirst.prepend(52);
  struct Case {
    const char* what;
    QList<int> onDisk, sent;
  };
  const Case cases[] = {
      {"10, 5, 40, 50 and a packet 5, 10, 40, 50, 60", {10, 5, 40, 50}, {5, 10, 40, 50, 60}},
      {"two records of its last ones swapped", tailSwapped, {49, 51}},
      {"two records before its last ones swapped", headSwapped, {3, 4, 53}},
      {"its last second moved to the front", lastFirst, {52}},
      {"copies of a packet stored twice", {5, 10, 5, 10, 40, 50, 60}, {10, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshStore server;
    {
      QFile f(server.data + FreshStore::kFile);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(Records(c.onDisk));
    }
    server.Packet(c.sent);
    QList<int> expected = c.onDisk + c.sent;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(server.Folder().toHex(), Records(expected).toHex());
    EXPECT_EQ(server.log.filter("was out of time order: written again in order").size(), 1);
    server.Packet(c.sent);  // and again, now from the kept state
    EXPECT_EQ(server.Folder().toHex(), Records(expected).toHex());
  }
}

// An operator replaces an hour file (a copy moved over it, perhaps with a record of its own),
// renames it to another bias suffix, or removes it, at the moment the server writes it: an
// append or a record landing inside. The hour keeps one file, which holds every record of the
// batch and whatever the operator's file held.
TEST(HourFilesChangedAtTheWrite, TheHourKeepsOneFileWithEveryRecord) {
  enum class Op { kCopy, kCopyWithARecord, kRename, kRemove };
  const struct {
    const char* what;
    Op op;
  } ops[] = {{"replaced by a copy", Op::kCopy},
             {"replaced by a copy with a record of its own", Op::kCopyWithARecord},
             {"renamed to another bias suffix", Op::kRename},
             {"removed", Op::kRemove}};
  for (const auto& op : ops) {
    for (const QList<int>& sent : {QList<int>{40}, QList<int>{25}, QList<int>{25, 45}}) {
      SCOPED_TRACE(std::string(op.what) + ", packet " + QString::number(sent.first()).toStdString());
      FreshStore server;
      server.Packet({10, 20, 30});
      const QString path = server.data + FreshStore::kFile;
      bool done = false;  // once: the write made anew finds the file left alone
      server.store.beforeWrite = [&](const QString& relPath, qint64, const QByteArray&) {
        if (relPath != FreshStore::kFile || done) return;
        done = true;
        const QString copy = server.data + "U/copy";
        switch (op.op) {
          case Op::kCopy:
          case Op::kCopyWithARecord:
            ASSERT_TRUE(QFile::copy(path, copy));
            if (op.op == Op::kCopyWithARecord) {
              QFile f(copy);
              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
              f.write(Records({10, 15, 20, 30}));
            }
            ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
            break;
          case Op::kRename:
            ASSERT_TRUE(QFile::rename(path, server.data + "U/24031015-24031010_7"));
            break;
          case Op::kRemove:
            ASSERT_TRUE(QFile::remove(path));
            break;
        }
      };
      server.Packet(sent);
      EXPECT_TRUE(done);
      QList<int> expected = op.op == Op::kRemove ? QList<int>{} : QList<int>{10, 20, 30};
      if (op.op == Op::kCopyWithARecord) expected << 15;
      expected += sent;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(server.Folder().toHex(), Records(expected).toHex());
      EXPECT_EQ(QDir(server.data + "U").entryList(QDir::Files | QDir::Hidden).size(), 1);
      // The next packet goes to the hour's one file.
      server.store.beforeWrite = nullptr;
      server.Packet({50});
      EXPECT_EQ(server.Folder().toHex(), Records(expected + QList<int>{50}).toHex());
      EXPECT_EQ(QDir(server.data + "U").entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
  }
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
