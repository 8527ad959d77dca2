#include "data_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "data_journal.h"
#include "descriptor_budget.h"
#include "dp_record.h"
#include "packet_maps.h"
#include "run_error.h"
#include "test_records.h"

namespace {

constexpr char kHour[] = "UNIT/24031015-24031010_5";
constexpr char kOther[] = "UNIT/24031016-24031011_5";
constexpr char kOtherSuffix[] = "UNIT/24031015-24031010_7";

class DataStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    data_ = dir_.path() + "/Data/";
    QDir().mkpath(data_ + "UNIT");
  }
  QByteArray Read(const QString& rel) {
    QFile f(data_ + rel);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void Write(const QString& rel, const QByteArray& bytes) {
    QFile f(data_ + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static FileChange Change(FileChange::Kind kind, const QString& path, qint64 offset, const QByteArray& bytes) {
    FileChange c;
    c.kind = kind;
    c.path = path;
    c.offset = offset;
    c.bytes = bytes;
    return c;
  }
  // An hour file and a packet map, written and held by the store.
  static void WriteAndHold(DataStore& store) {
    store.Commit({Change(FileChange::Kind::kAppend, kHour, 0, RecordAt(1).Bytes()),
                  Change(FileChange::Kind::kReplace, "Log_UNIT/Log", 0, QByteArray(16384, '\xFF'))});
    struct stat st;
    ASSERT_TRUE(store.Stat(kHour, &st));
    ASSERT_TRUE(store.Stat("Log_UNIT/Log", &st));
  }
  QTemporaryDir dir_;
  QString data_;
};

TEST_F(DataStoreTest, JournalRoundTripAndTornRecords) {
  const FileChanges changes{Change(FileChange::Kind::kAppend, "UNIT/24031015-a", 28, QByteArray(14, 'x')),
                            Change(FileChange::Kind::kWriteAt, "Log_UNIT/Log", 7, QByteArray(1, '\1'))};
  const QByteArray record = DataJournal::Encode(changes);
  const auto decoded = DataJournal::Decode(record);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 2);
  EXPECT_EQ((*decoded)[0].path, "UNIT/24031015-a");
  EXPECT_EQ((*decoded)[0].offset, 28);
  EXPECT_EQ((*decoded)[1].bytes, QByteArray(1, '\1'));
  // A record cut anywhere, or with one byte changed, is refused; trailing bytes of an older
  // longer record are not.
  for (qsizetype cut = 0; cut < record.size(); ++cut) EXPECT_FALSE(DataJournal::Decode(record.left(cut))) << cut;
  QByteArray flipped = record;
  flipped[record.size() - 3] = static_cast<char>(flipped[record.size() - 3] ^ 1);
  EXPECT_FALSE(DataJournal::Decode(flipped));
  EXPECT_TRUE(DataJournal::Decode(record + QByteArray(40, 'z')));
}

// A batch may change more files than 16 bits count: such a record carries a 32-bit count
// under its own magic, and a record that fits keeps the bytes an older server reads.
TEST(DataJournalCount, MoreThan65535ChangesTakeTheWideCountAndSmallerRecordsStayAsBefore) {
  for (const int count : {65535, 65536, 70200}) {
    FileChanges changes;
    for (int i = 0; i < count; ++i) {
      FileChange c;
      c.kind = FileChange::Kind::kAppend;
      c.path = QString("UNIT/%1-x").arg(20000000 + i);
      c.bytes = QByteArray(1, static_cast<char>(i));
      changes.append(c);
    }
    const QByteArray record = DataJournal::Encode(changes);
    EXPECT_EQ(record.left(4), count > 65535 ? "WDJ2" : "WDJ1") << count;
    const auto decoded = DataJournal::Decode(record);
    ASSERT_TRUE(decoded) << count;
    ASSERT_EQ(decoded->size(), count);
    EXPECT_EQ(decoded->last().path, changes.last().path);
    EXPECT_EQ(decoded->last().bytes, changes.last().bytes);
    EXPECT_FALSE(DataJournal::Decode(record.left(record.size() - 1))) << count;
  }
}

// The journal's check sum is the usual CRC-32: a journal left by an older server stays readable.
TEST(DataJournalCrc, IsTheUsualCrc32AtEveryLengthAndAlignment) {
  const struct {
    const char* text;
    uint32_t crc;
  } known[] = {{"", 0x00000000u},
               {"a", 0xE8B7BE43u},
               {"123456789", 0xCBF43926u},
               {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const auto& k : known) EXPECT_EQ(DataJournal::Crc32(k.text, qstrlen(k.text)), k.crc) << k.text;

  const auto bitwise = [](const char* data, qsizetype size) {
    uint32_t c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
      c ^= static_cast<uint8_t>(data[i]);
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  QByteArray bytes(80, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 + 11);
  for (qsizetype start = 0; start < 8; ++start)
    for (qsizetype size = 0; start + size <= bytes.size(); ++size)
      EXPECT_EQ(DataJournal::Crc32(bytes.constData() + start, size), bitwise(bytes.constData() + start, size))
          << start << " " << size;
}

TEST_F(DataStoreTest, CommitAppendsWritesInPlaceAndReplaces) {
  Write(kHour, QByteArray(14, 'a'));
  DataStore store(data_);
  store.Commit({Change(FileChange::Kind::kAppend, kHour, 14, QByteArray(14, 'b'))});
  EXPECT_EQ(Read(kHour), QByteArray(14, 'a') + QByteArray(14, 'b'));
  store.Commit({Change(FileChange::Kind::kReplace, kHour, 0, QByteArray(14, 'c') + QByteArray(14, 'a'))});
  EXPECT_EQ(Read(kHour), QByteArray(14, 'c') + QByteArray(14, 'a'));
  // The descriptor of the replaced file is not reused: the next append lands in the new file.
  store.Commit({Change(FileChange::Kind::kAppend, kHour, 28, QByteArray(14, 'd'))});
  EXPECT_EQ(Read(kHour).right(14), QByteArray(14, 'd'));
  EXPECT_EQ(QDir(data_ + "UNIT").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(DataStoreTest, RecoverReplaysACompleteRecordOnce) {
  Write(kHour, QByteArray(14, 'a'));
  QDir().mkpath(data_ + "Log_UNIT");
  Write("Log_UNIT/Log", QByteArray(16384, '\xff'));
  // A crash after the journal write, before the changes reached the files.
  Write(".journal", DataJournal::Encode({Change(FileChange::Kind::kAppend, kHour, 14, QByteArray(14, 'b')),
                                         Change(FileChange::Kind::kWriteAt, "Log_UNIT/Log", 3, QByteArray(1, '\0'))}));
  DataStore store(data_);
  store.Recover();
  EXPECT_EQ(Read(kHour), QByteArray(14, 'a') + QByteArray(14, 'b'));
  EXPECT_EQ(Read("Log_UNIT/Log")[3], '\0');
  EXPECT_EQ(Read(".journal"), QByteArray());
}

TEST_F(DataStoreTest, RecoverDropsATornRecordAndTouchesNoOtherFile) {
  Write(kHour, QByteArray(14 * 2 + 5, 'a'));          // odd length from before: not ours to cut
  Write("UNIT/notes.txt", QByteArray(15, 'n'));       // a foreign file
  Write("UNIT/.tmp-24031015-x", QByteArray(3, 'q'));  // unfinished replacement
  Write(kOther, QByteArray(14, 'o'));
  const QByteArray record = DataJournal::Encode({Change(FileChange::Kind::kAppend, kOther, 14, QByteArray(14, 'n'))});
  Write(".journal", record.left(record.size() - 1));
  DataStore store(data_);
  const QStringList notes = store.Recover();
  EXPECT_EQ(Read(kHour), QByteArray(14 * 2 + 5, 'a'));
  EXPECT_EQ(Read("UNIT/notes.txt"), QByteArray(15, 'n'));
  EXPECT_EQ(Read(kOther), QByteArray(14, 'o'));  // torn: nothing of it applied
  EXPECT_FALSE(QFile::exists(data_ + "UNIT/.tmp-24031015-x"));
  EXPECT_EQ(notes.size(), 2);
}

TEST_F(DataStoreTest, ReplayCutsOnlyTheAppendInFlight) {
  Write(kHour, QByteArray(14 + 9, 'a'));  // the append of the journal's record, torn
  Write(kOther, QByteArray(14 + 3, 'o'));
  Write(".journal", DataJournal::Encode({Change(FileChange::Kind::kAppend, kHour, 14, QByteArray(14, 'b'))}));
  DataStore store(data_);
  const QStringList notes = store.Recover();
  EXPECT_EQ(Read(kHour), QByteArray(14, 'a') + QByteArray(14, 'b'));
  EXPECT_EQ(Read(kOther).size(), 17);
  ASSERT_EQ(notes.size(), 1);
  EXPECT_TRUE(notes[0].contains(kHour));
}

// A journal is trusted for hour files and packet maps inside the data folder only: any other
// path stops the start-up, changes nothing and stays for the operator.
TEST_F(DataStoreTest, AJournalNamingOtherPathsIsRefusedAndKept) {
  Write(kHour, QByteArray(14, 'a'));
  QDir().mkpath(dir_.path() + "/outside");
  const QString victim = dir_.path() + "/outside/x";
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("keep");
  f.close();
  for (const QString& path : {QString("../outside/x"), QString("UNIT/../../outside/x"),
                              QString("../outside/24031015-x"), QString("/tmp/24031015-x"), QString(".journal"),
                              QString("UNIT/notes.txt"), QString("UNIT/sub/24031015-x"), QString("Log_UNIT/24031015-x"),
                              QString("UNIT/Log"), QString("../Log_x/Log"), QString("..\\outside/24031015-x")}) {
    const QByteArray journal = DataJournal::Encode({Change(FileChange::Kind::kAppend, kHour, 14, QByteArray(14, 'b')),
                                                    Change(FileChange::Kind::kReplace, path, 0, QByteArray("bad"))});
    Write(".journal", journal);
    {
      DataStore store(data_);
      EXPECT_THROW(store.Recover(), RunError) << path.toStdString();
    }
    EXPECT_EQ(Read(".journal"), journal) << path.toStdString();
    EXPECT_EQ(Read(kHour), QByteArray(14, 'a'));
  }
  QFile check(victim);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), "keep");
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);  // Data, outside
  EXPECT_TRUE(DataStore::IsDataFilePath("Log_UNIT/Log"));
  EXPECT_TRUE(DataStore::IsDataFilePath(kHour));
}

// With the disk still full, a start-up fails inside the replay: the journal stays, and the
// next start completes the packet.
TEST_F(DataStoreTest, AReplayThatFailsKeepsTheJournal) {
  Write(kHour, QByteArray(14, 'a'));
  QDir().mkpath(data_ + "Log_UNIT");
  Write("Log_UNIT/Log", QByteArray(16384, '\xff'));
  const QByteArray journal =
      DataJournal::Encode({Change(FileChange::Kind::kAppend, kHour, 14, QByteArray(14, 'b')),
                           Change(FileChange::Kind::kReplace, "Log_UNIT/Log", 0, QByteArray(16384, '\x01'))});
  Write(".journal", journal);
  // The map's folder cannot take the temporary file: a directory stands where it goes.
  QDir().mkpath(data_ + "Log_UNIT/" + DataStore::kTempPrefix + "Log");
  {
    DataStore store(data_);
    EXPECT_THROW(store.Recover(), RunError);
  }
  EXPECT_EQ(Read(".journal"), journal);
  QDir(data_ + "Log_UNIT/" + DataStore::kTempPrefix + "Log").removeRecursively();
  DataStore store(data_);
  store.Recover();
  EXPECT_EQ(Read(kHour), QByteArray(14, 'a') + QByteArray(14, 'b'));
  EXPECT_EQ(Read("Log_UNIT/Log"), QByteArray(16384, '\x01'));
  EXPECT_EQ(Read(".journal"), QByteArray());
}

TEST_F(DataStoreTest, AUnitFolderRemovedByHandIsMadeAgain) {
  DataStore store(data_);
  store.Commit({Change(FileChange::Kind::kAppend, kHour, 0, QByteArray(14, 'a'))});
  ASSERT_TRUE(QDir(data_ + "UNIT").removeRecursively());
  store.Commit({Change(FileChange::Kind::kAppend, kOther, 0, QByteArray(14, 'b')),
                Change(FileChange::Kind::kReplace, "Log_UNIT/Log", 0, QByteArray(3, 'm'))});
  EXPECT_EQ(Read(kOther), QByteArray(14, 'b'));
  EXPECT_EQ(Read("Log_UNIT/Log"), QByteArray(3, 'm'));
}

// Files held past the limit, or past what the process's descriptors allow, are let go (the
// least recently used first) and every write still lands.
TEST_F(DataStoreTest, HeldFilesStayWithinTheLimitAndAShortageOfDescriptorsLetsThemGo) {
  // Two rounds over the files, as units reporting in turn: a descriptor let go or kept for the
  // wrong file would put a record into another file.
  const auto commitMany = [this](DataStore& store, int files) {
    for (int round = 0; round < 2; ++round)
      for (int i = 0; i < files; ++i)
        store.Commit({Change(FileChange::Kind::kAppend, QString("UNIT/2403%1-x").arg(1000 + i), round * 14,
                             RecordAt(i + 100 * round).Bytes()),
                      Change(FileChange::Kind::kWriteAt, "Log_UNIT/Log", i, QByteArray(1, '\1' + round))});
    for (int i = 0; i < files; ++i)
      if (Read(QString("UNIT/2403%1-x").arg(1000 + i)) != RecordAt(i).Bytes() + RecordAt(i + 100).Bytes()) return false;
    return Read("Log_UNIT/Log") == QByteArray(files, '\2');
  };
  {
    DataStore store(data_);
    store.SetHeldFileLimit(3);
    EXPECT_TRUE(commitMany(store, 20));
    EXPECT_EQ(store.HeldFiles(), 3);
  }
  {
    // A map of another length than a whole map's is written through a descriptor of its own.
    DataStore store(data_);
    store.Commit({Change(FileChange::Kind::kAppend, kHour, 0, RecordAt(1).Bytes()),
                  Change(FileChange::Kind::kWriteAt, "Log_UNIT/Log", 0, QByteArray(1, '\3'))});
    EXPECT_EQ(store.HeldFiles(), 1);
    EXPECT_EQ(store.MappedMaps(), 0);
    EXPECT_EQ(Read("Log_UNIT/Log").left(2), "\3\2");
  }
  QDir(data_).removeRecursively();
  QDir().mkpath(data_ + "UNIT");
  // In a child process: the limit of open files is set a few above what is open now, so the
  // opens meet EMFILE long before the store's own limit.
  const auto shortOfDescriptors = [&] {
    DataStore store(data_);
    store.Recover();
    const rlim_t files = DescriptorBudget::OpenNow() + 4;
    const struct rlimit limit { files, files };
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const bool written = commitMany(store, 40);
    std::_Exit(written && store.HeldFiles() < 40 ? 0 : 1);  // no exit handlers: the Qt environment is the parent's
  };
  EXPECT_EXIT(shortOfDescriptors(), ::testing::ExitedWithCode(0), "");
}

// The data files this process has open, by their paths under data, in name order.
QStringList OpenDataFiles(const QString& data) {
  const QString root = QFileInfo(data).canonicalFilePath() + '/';
  QStringList paths;
  for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
    const QString target = fd.symLinkTarget();
    if (target.startsWith(root) && DataStore::IsDataFilePath(target.mid(root.size()))) paths << target.mid(root.size());
  }
  paths.sort();
  return paths;
}

// At the limit, the file of an hour its unit has moved on from is let go first. Whole packet maps
// take no descriptor: they are mapped, and marked there.
TEST_F(DataStoreTest, AtTheLimitPastHoursGoFirstAndMapsTakeNoDescriptor) {
  const QByteArray never(PacketMaps::kMapSize, '\xFF');
  for (const QString unit : {"UNIT", "OTHER", "THIRD"}) {
    QDir().mkpath(data_ + "Log_" + unit);
    Write("Log_" + unit + "/Log", never);
  }
  DataStore store(data_);
  store.SetHeldFileLimit(2);
  const auto packet = [&](const QString& unit, const QString& hour, int packetNo) {
    store.BeginBatch();
    const QString path = unit + "/" + hour + "-x";
    struct stat st;
    const qint64 size = store.Stat(path, &st) ? st.st_size : 0;
    ASSERT_TRUE(store.Stat("Log_" + unit + "/Log", &st));
    store.Commit({Change(FileChange::Kind::kAppend, path, size, RecordAt(packetNo).Bytes()),
                  Change(FileChange::Kind::kWriteAt, "Log_" + unit + "/Log", packetNo, QByteArray(1, '\1'))});
  };
  packet("UNIT", "24031010", 0);
  packet("OTHER", "24031010", 1);
  EXPECT_EQ(OpenDataFiles(data_), QStringList({"OTHER/24031010-x", "UNIT/24031010-x"}));
  packet("UNIT", "24031011", 2);
  EXPECT_EQ(OpenDataFiles(data_), QStringList({"OTHER/24031010-x", "UNIT/24031011-x"}));
  packet("OTHER", "24031011", 3);
  packet("UNIT", "24031011", 4);
  EXPECT_EQ(OpenDataFiles(data_), QStringList({"OTHER/24031011-x", "UNIT/24031011-x"}));
  packet("THIRD", "24031010", 5);
  EXPECT_EQ(store.HeldFiles(), 2);
  EXPECT_EQ(store.MappedMaps(), 3);

  EXPECT_EQ(Read("THIRD/24031010-x"), RecordAt(5).Bytes());
  EXPECT_EQ(Read("UNIT/24031010-x"), RecordAt(0).Bytes());
  EXPECT_EQ(Read("UNIT/24031011-x"), RecordAt(2).Bytes() + RecordAt(4).Bytes());
  EXPECT_EQ(Read("OTHER/24031010-x"), RecordAt(1).Bytes());
  EXPECT_EQ(Read("OTHER/24031011-x"), RecordAt(3).Bytes());
  const auto marked = [&](const QString& unit, const QByteArray& start) {
    return Read("Log_" + unit + "/Log") == start + never.mid(start.size());
  };
  EXPECT_TRUE(marked("UNIT", QByteArray::fromHex("01FF01FF01")));
  EXPECT_TRUE(marked("OTHER", QByteArray::fromHex("FF01FF01")));
  EXPECT_TRUE(marked("THIRD", QByteArray::fromHex("FFFFFFFFFF01")));
}

// A mapped map that another program cuts right at the mark does not bring the server down: the
// mark goes through a descriptor instead. One replaced meanwhile gets the mark in the new file.
TEST_F(DataStoreTest, AMappedMapCutOrReplacedKeepsItsMark) {
  const char* map = "Log_UNIT/Log";
  const QByteArray never(PacketMaps::kMapSize, '\xFF');
  QDir().mkpath(data_ + "Log_UNIT");
  constexpr qint64 kMark = 9000;  // on the third page
  for (const qint64 cutTo : {qint64(0), qint64(100), qint64(kMark + 1)}) {
    SCOPED_TRACE(cutTo);
    Write(map, never);
    DataStore store(data_);
    struct stat st;
    ASSERT_TRUE(store.Stat(map, &st));
    ASSERT_EQ(store.MappedMaps(), 1);
    store.beforeWrite = [&](const QString& path, qint64, const QByteArray&) {
      if (path == map) ASSERT_EQ(::truncate(QFile::encodeName(data_ + map).constData(), cutTo), 0);
    };
    store.Commit({Change(FileChange::Kind::kWriteAt, map, kMark, QByteArray(1, '\1'))});
    const QByteArray now = Read(map);
    ASSERT_EQ(now.size(), kMark + 1);
    EXPECT_EQ(now[kMark], '\1');
    // The next look finds the map no longer whole, and lets it go.
    store.beforeWrite = nullptr;
    ASSERT_TRUE(store.Stat(map, &st));
    EXPECT_EQ(store.MappedMaps(), 0);
  }

  Write(map, never);
  DataStore store(data_);
  struct stat st;
  ASSERT_TRUE(store.Stat(map, &st));
  store.Commit({Change(FileChange::Kind::kWriteAt, map, 1, QByteArray(1, '\1'))});
  // A copy moved over the map between two packets.
  Write("Log_UNIT/copy", Read(map));
  ASSERT_EQ(::rename(QFile::encodeName(data_ + "Log_UNIT/copy").constData(), QFile::encodeName(data_ + map).constData()),
            0);
  ASSERT_TRUE(store.Stat(map, &st));
  store.Commit({Change(FileChange::Kind::kWriteAt, map, 2, QByteArray(1, '\0'))});
  EXPECT_EQ(Read(map).left(4), QByteArray::fromHex("FF0100FF"));
}

// The data folder itself moved away and made anew: every held file is let go at the next batch.
TEST_F(DataStoreTest, TheDataFolderReplacedLetsEveryHeldFileGo) {
  DataStore store(data_);
  ASSERT_NO_FATAL_FAILURE(WriteAndHold(store));
  struct stat st;
  ASSERT_TRUE(QDir(dir_.path()).rename("Data", "Data-away"));
  ASSERT_TRUE(QDir().mkpath(data_ + "UNIT"));
  store.BeginBatch();
  EXPECT_FALSE(store.Stat(kHour, &st));
  EXPECT_FALSE(store.Stat("Log_UNIT/Log", &st));
  store.Commit({Change(FileChange::Kind::kAppend, kHour, 0, RecordAt(2).Bytes())});
  EXPECT_EQ(Read(kHour), RecordAt(2).Bytes());
  EXPECT_EQ(QFile(dir_.path() + "/Data-away/" + kHour).size(), kRecordSize);
}

// A unit folder moved away (or replaced) while its files are held: from the next batch on the
// files at its path are written, and nothing more goes into the moved folder.
TEST_F(DataStoreTest, AUnitFolderMovedAwayIsLetGoAtTheNextBatch) {
  DataStore store(data_);
  ASSERT_NO_FATAL_FAILURE(WriteAndHold(store));
  struct stat st;
  ASSERT_TRUE(QDir(data_).rename("UNIT", "UNIT-away"));
  ASSERT_TRUE(QDir(data_).rename("Log_UNIT", "Log_UNIT-away"));
  store.BeginBatch();
  EXPECT_FALSE(store.Stat(kHour, &st));
  EXPECT_FALSE(store.Stat("Log_UNIT/Log", &st));
  store.Commit({Change(FileChange::Kind::kAppend, kHour, 0, RecordAt(2).Bytes()),
                Change(FileChange::Kind::kReplace, "Log_UNIT/Log", 0, QByteArray(3, 'm'))});
  EXPECT_EQ(Read(kHour), RecordAt(2).Bytes());
  EXPECT_EQ(Read("Log_UNIT/Log"), QByteArray(3, 'm'));
  EXPECT_EQ(Read(QString(kHour).replace("UNIT/", "UNIT-away/")), RecordAt(1).Bytes());
  EXPECT_EQ(Read("Log_UNIT-away/Log"), QByteArray(16384, '\xFF'));

  // Moved back over the new one: the held files of the new folder are let go in turn.
  ASSERT_TRUE(QDir(data_ + "UNIT").removeRecursively());
  ASSERT_TRUE(QDir(data_).rename("UNIT-away", "UNIT"));
  store.BeginBatch();
  ASSERT_TRUE(store.Stat(kHour, &st));
  EXPECT_EQ(st.st_size, kRecordSize);
  store.Commit({Change(FileChange::Kind::kAppend, kHour, kRecordSize, RecordAt(3).Bytes())});
  EXPECT_EQ(Read(kHour), RecordAt(1).Bytes() + RecordAt(3).Bytes());
}

// A folder moved away when the batch is checked and back before its write: the file that is
// back keeps its records, and the batch's records join them.
TEST_F(DataStoreTest, AFolderBackBeforeTheWriteKeepsItsRecords) {
  DataStore store(data_);
  store.Commit({Change(FileChange::Kind::kAppend, kHour, 0, RecordAt(1).Bytes())});
  ASSERT_TRUE(QDir(data_).rename("UNIT", "UNIT-away"));
  store.BeginBatch();
  bool movedBack = false;
  store.beforeWrite = [&](const QString&, qint64, const QByteArray&) {
    if (!movedBack) movedBack = QDir(data_).rename("UNIT-away", "UNIT");
  };
  store.Commit({Change(FileChange::Kind::kAppend, kHour, kRecordSize, RecordAt(2).Bytes())});
  EXPECT_TRUE(movedBack);
  EXPECT_EQ(Read(kHour), RecordAt(1).Bytes() + RecordAt(2).Bytes());
}

TEST_F(DataStoreTest, ReplaySkipsAFileThatLostItsBeginning) {
  Write(".journal",
        DataJournal::Encode({Change(FileChange::Kind::kAppend, "UNIT/24031016-gone", 140, QByteArray(14, 'b'))}));
  DataStore store(data_);
  store.Recover();
  EXPECT_FALSE(QFile::exists(data_ + "UNIT/24031016-gone"));  // never 140 zero bytes read as records
}

TEST_F(DataStoreTest, ACleanStopLeavesNothingToReplay) {
  {
    DataStore store(data_);
    store.Commit({Change(FileChange::Kind::kReplace, kHour, 0, QByteArray(28, 'a'))});
  }
  Write(kHour, QByteArray(14, 'e'));  // edited while the server was stopped
  DataStore store(data_);
  EXPECT_TRUE(store.Recover().isEmpty());
  EXPECT_EQ(Read(kHour), QByteArray(14, 'e'));
}

TEST_F(DataStoreTest, ReplayOfAReplacementSkipsAFolderRemovedSinceTheCrash) {
  Write(".journal", DataJournal::Encode({Change(FileChange::Kind::kReplace, "Log_GONE/Log", 0, QByteArray(16384, 'x')),
                                         Change(FileChange::Kind::kReplace, kHour, 0, QByteArray(14, 'r'))}));
  DataStore store(data_);
  EXPECT_NO_THROW(store.Recover());  // start-up goes on
  EXPECT_FALSE(QFile::exists(data_ + "Log_GONE"));
  EXPECT_EQ(Read(kHour), QByteArray(14, 'r'));
}

TEST_F(DataStoreTest, ASecondServerOnTheSameFolderRepairsNothingAndIsRefused) {
  auto first = std::make_unique<DataStore>(data_);
  first->Recover();
  first->Commit({Change(FileChange::Kind::kAppend, kHour, 0, QByteArray(14, 'a'))});
  first->Commit({Change(FileChange::Kind::kAppend, kHour, 14, QByteArray(14, 'b'))});
  {
    DataStore second(data_);
    EXPECT_THROW(second.Recover(), RunError);
  }
  // The first server's journal and files are as it left them.
  EXPECT_EQ(Read(kHour), QByteArray(14, 'a') + QByteArray(14, 'b'));
  EXPECT_TRUE(DataJournal::Decode(Read(".journal")));
  first.reset();
  DataStore third(data_);
  EXPECT_NO_THROW(third.Recover());
}

// An append staged against a file that another program changed before the commit (cut at an
// odd length, removed, moved away, renamed within its hour, given more records) is merged into what
// the hour's file holds now: no record lands after a torn tail or past the end, a torn tail is cut
// and logged first, and an hour keeps one file.
TEST_F(DataStoreTest, AnAppendToAFileChangedSinceItWasStagedIsMergedIntoWhatItHoldsNow) {
  const auto records = [](std::initializer_list<int> seconds) {
    QByteArray bytes;
    for (int s : seconds) bytes += RecordAt(s).Bytes();
    return bytes;
  };
  struct Case {
    const char* what;
    QByteArray onDisk;  // what the file holds at the commit; "<missing>": removed; "<moved>", "<renamed>": renamed
    QByteArray expected;
    bool logged;
  };
  const Case cases[] = {
      {"cut at an odd length", records({10, 20}) + RecordAt(30).Bytes().left(5), records({10, 20, 40}), true},
      {"removed", "<missing>", records({40}), false},
      {"moved away", "<moved>", records({40}), false},
      {"renamed to another bias suffix", "<renamed>", "<missing>", false},
      {"given more records", records({10, 20, 30, 35}), records({10, 20, 30, 35, 40}), false},
      {"holding the record already", records({10, 40}), records({10, 40}), false},
      {"unchanged", records({10, 20, 30}), records({10, 20, 30, 40}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(data_ + kHour);
    Write(kHour, records({10, 20, 30}));
    DataStore store(data_);
    QStringList notes;
    store.note = [&notes](const QString& line) { notes << line; };
    struct stat st;
    ASSERT_TRUE(store.Stat(kHour, &st));  // held from here on, as when the packet was staged
    if (c.onDisk == "<missing>") {
      QFile::remove(data_ + kHour);
    } else if (c.onDisk == "<moved>" || c.onDisk == "<renamed>") {
      QThread::msleep(30);  // a move shows in the file's change time, which moves in ticks
      ASSERT_TRUE(QFile::rename(data_ + kHour, data_ + (c.onDisk == "<moved>" ? "UNIT/kept" : kOtherSuffix)));
    } else {
      Write(kHour, c.onDisk);
    }
    store.Commit({Change(FileChange::Kind::kAppend, kHour, 3 * kRecordSize, RecordAt(40).Bytes())});
    EXPECT_EQ(Read(kHour).toHex(), c.expected.toHex());
    if (c.onDisk == "<moved>") {
      EXPECT_EQ(Read("UNIT/kept"), records({10, 20, 30}));  // nothing written after it moved
    }
    if (c.onDisk == "<renamed>") {
      EXPECT_EQ(Read(kOtherSuffix), records({10, 20, 30, 40}));  // the hour's one file
      QFile::remove(data_ + kOtherSuffix);
    }
    EXPECT_EQ(store.Rebased().contains(kHour), c.onDisk != records({10, 20, 30}));
    EXPECT_EQ(notes.filter("ended in a torn record: cut from 33 to 28 bytes").size(), c.logged ? 1 : 0)
        << notes.join("|").toStdString();
  }
}

// A file renamed after the check before the journal, and let go (the limit of held files) by
// the time of its write, is not made again under its old name: the hour keeps one file, which
// gets the records. A read never makes a file either.
TEST_F(DataStoreTest, AFileRenamedBeforeItsWriteIsNotMadeAgainUnderItsOldName) {
  const auto records = [](std::initializer_list<int> seconds) {
    QByteArray bytes;
    for (int s : seconds) bytes += RecordAt(s).Bytes();
    return bytes;
  };
  Write(kHour, records({10, 20}));
  Write(kOther, records({10}));
  DataStore store(data_);
  store.SetHeldFileLimit(1);
  struct stat hour, other;
  ASSERT_TRUE(store.Stat(kHour, &hour));
  ASSERT_TRUE(store.Stat(kOther, &other));
  FileChange append = Change(FileChange::Kind::kAppend, kHour, 2 * kRecordSize, records({30}));
  append.basis = FileChange::Basis{hour.st_dev, hour.st_ino, hour.st_size};
  FileChange otherAppend = Change(FileChange::Kind::kAppend, kOther, kRecordSize, records({20}));
  otherAppend.basis = FileChange::Basis{other.st_dev, other.st_ino, other.st_size};
  bool renamed = false;
  store.beforeWrite = [&](const QString& relPath, qint64, const QByteArray&) {
    if (relPath != QLatin1String(DataJournal::kFileName) || renamed) return;
    renamed = true;
    ASSERT_TRUE(QFile::rename(data_ + kHour, data_ + kOtherSuffix));
  };
  store.Commit({append, otherAppend});
  EXPECT_TRUE(renamed);
  EXPECT_EQ(Read(kHour), QByteArray("<missing>"));
  EXPECT_EQ(Read(kOtherSuffix).toHex(), records({10, 20, 30}).toHex());
  EXPECT_EQ(Read(kOther).toHex(), records({10, 20}).toHex());

  EXPECT_THROW(store.Read(kHour), RunError);
  EXPECT_FALSE(QFileInfo::exists(data_ + kHour));
}

}  // namespace
