/*
 * Tests BeenHereSearch by running it over hour files written to a temporary folder. The random and
 * fleet tests compare its text with ReferenceWalk, a slow single-threaded merge of the same files;
 * the others state the expected text, counts or messages directly. Data flows from Record through
 * WriteFile into the folder, from there through a BeenHereQuery into the search, and back as text
 * and visits collected slice by slice. Tests that remove a file first run slices until NamesTaken,
 * so that the name is already listed when the file disappears. Faults are read from the recording
 * message sink that the fixture installs.
 */
#include "data/beenhere/been_here_search.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "dp_record.h"
#include "message_sink.h"
#include "zone_entries.h"
#include "zone_file.h"

namespace {

// Converts without a time zone shift, so expected times can be written as the packed ones. On a
// time that is no date it returns false and leaves both outputs untouched.
bool TextOfTime(uint32_t packed, QString* text, QDateTime* local) {
  const PackedTime t = PackedTime::Unpack(packed);
  const QDate date(2000 + t.year, t.month, t.day);
  if (!date.isValid() || t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  *local = QDateTime(date, QTime(t.hour, t.minute, t.second), Qt::UTC);
  *text = local->toString(QStringLiteral("MM/dd/yy hh:mm:ss AP"));
  return true;
}

uint32_t Packed(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  return PackedTime{year - 2000, month, day, hour, minute, second}.Pack();
}

uint32_t PackedOf(const QDateTime& t) {
  return Packed(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                t.time().second());
}

// Positions are stored as whole numbers of 1/600000 degree: latitude 40.5 becomes 24300000.
// ReferenceWalk divides by the same factor, so a point on an edge such as 40.0 comes back exactly
// 40.0 and fails the strict comparison there.
QByteArray Record(uint32_t time, double lat, double lon) {
  return DPRecord{time, int32_t(std::lround(lat * 600000)), int32_t(std::lround(lon * 600000)), 0}.Bytes();
}

struct Result {
  QString text;
  std::vector<BeenHereVisit> visits;
};

// The walk as plainly as it can be written: every unit scanned for each merged record, every
// file read, every position given to the alert check.
Result ReferenceWalk(const BeenHereQuery& q) {
  // One unit's place in its own stream, read from the newest record to the oldest. ix is the byte
  // offset of the current record and is negative when the next file is to be entered; cur is that
  // record's time, 0 once the files are used up. visitEnd is 0 while no visit is open.
  struct Unit {
    int j;
    std::vector<QByteArray> files;  // newest first, whole records only, none empty
    size_t file = 0;
    qsizetype ix = -1;
    uint32_t cur = 0, visitStart = 0, visitEnd = 0;
    // Loads the time of the current record, entering the next older file at its last record when
    // ix is negative. The top bit of the stored word is masked off and takes no part in the order.
    void Take() {
      if (ix < 0) {
        if (file >= files.size()) {
          cur = 0;
          return;
        }
        ix = files[file].size() - kRecordSize;
      }
      cur = ReadU32(files[file].constData() + ix) & 0x7FFFFFFF;
    }
    const char* Record() const { return files[file].constData() + ix; }
    // Must be followed by Take, which sets ix and cur again. In a file of two 14-byte records ix
    // goes 14, 0, -14, and the negative value moves on to the next file.
    void Advance() {
      ix -= kRecordSize;
      if (ix < 0) ++file;
    }
  };
  AlertCheck alert(AlertCheck::Variant::Display, q.zoneFile);
  alert.SetBoxesUsed(false);
  std::vector<Unit> units;
  for (const BeenHereUnit& given : q.units) {
    Unit u{given.j, {}};
    // Hour names sort by time, so walking the name order backwards gives the newest file first.
    // QDir::Files without QDir::Hidden also leaves out dot files on Unix.
    QStringList names = QDir(q.dataFolder + given.id).entryList(QDir::Files, QDir::Name);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      QFile f(q.dataFolder + given.id + "/" + *it);
      f.open(QIODevice::ReadOnly);
      const QByteArray bytes = f.readAll();
      // An empty or torn file is dropped without a word here; the messages the search gives for
      // torn files are checked in tests of their own.
      if (!bytes.isEmpty() && bytes.size() % kRecordSize == 0) u.files.push_back(bytes);
    }
    u.Take();
    units.push_back(u);
  }
  Result result;
  for (;;) {
    Unit* best = nullptr;
    // The strict comparison leaves the unit listed first in front when times are equal, which
    // fixes both the order of the lines and their numbers.
    for (Unit& u : units)
      if (u.cur > 0 && (!best || u.cur > best->cur)) best = &u;
    // The start bound is exclusive. The best record is the newest one left, so once it is too old
    // all others are too. A visit still open at this point is not listed, since no older record
    // outside the place has closed it.
    if (!best || best->cur <= q.timeStart) break;
    Unit& u = *best;
    const uint32_t cur = u.cur;
    const char* rec = u.Record();
    // The position is read before Advance, because afterwards Record() would point at the unit's
    // next record.
    const double lat = int32_t(ReadU32(rec + 4)) / 600000.0, lon = int32_t(ReadU32(rec + 8)) / 600000.0;
    u.Advance();
    u.Take();
    // The end bound is inclusive. The unit has already moved on, so skipping the record cannot
    // loop on it, and the visit state stays as it was.
    if (cur > q.timeEnd) continue;
    bool inside;
    if (q.byArea) {
      inside = q.latMin < lat && lat < q.latMax && q.lonMin < lon && lon < q.lonMax;
    } else {
      alert.IsAlert(lat, lon);
      inside = alert.DeepestID == q.targetZoneId;
    }
    // Time runs backwards here: the first inside record met is the visit's end, and each older one
    // moves its start back. Inside records at 10:02, 10:03 and 10:04 with one outside at 10:01
    // give the visit 10:02 to 10:04.
    if (inside) {
      if (u.visitEnd == 0) u.visitEnd = cur;
      u.visitStart = cur;
    } else if (u.visitEnd != 0) {
      BeenHereVisit v;
      QString a, b;
      TextOfTime(u.visitStart, &a, &v.start);
      TextOfTime(u.visitEnd, &b, &v.end);
      result.visits.push_back(v);
      // Lines are numbered in the order visits close, not by their end times. If unit 1 stayed
      // from 10:00 to 12:00 and unit 2 was there only at 11:00, unit 2's visit closes first and
      // gets 0001. A visit of a single record shows one time.
      result.text += QString::number(result.visits.size()).rightJustified(4, '0') + " Unit-" + QString::number(u.j) +
                     ":      " + a + (u.visitStart == u.visitEnd ? QString() : " -- " + b) + "\r\n";
      u.visitEnd = u.visitStart = 0;
      // Stops at the first visit closed by any unit, so the list holds one line in all, not one
      // for each unit.
      if (q.mostRecentOnly) break;
    }
  }
  return result;
}

class BeenHereSearchTest : public ::testing::Test {
 protected:
  // The fixture keeps its own pointer to the sink so that tests can read what was shown; TearDown
  // uninstalls it before the next test.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    messages_ = std::make_shared<RecordingMessageSink>();
    SetMessageSink(messages_);
  }
  void TearDown() override { SetMessageSink(nullptr); }

  // Ends in a slash because unit IDs are appended to it directly.
  QString Data() const { return dir_.path() + "/Data/"; }
  QString ZoneFile() const { return dir_.path() + "/ZoneMenus.txt"; }

  void WriteFile(const QString& unit, const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(Data() + unit);
    QFile f(Data() + unit + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QString HourName(uint32_t hour) {
    const QString key = PackedTime::Unpack(hour).HourKeyText();
    return key + "-" + key + "_0";
  }

  // Sets the one-degree rectangle that matches zone B and leaves the time bounds and
  // mostRecentOnly at their defaults. Zone tests clear byArea and set targetZoneId on the result.
  BeenHereQuery AreaQuery(std::vector<BeenHereUnit> units) const {
    BeenHereQuery q;
    q.dataFolder = Data();
    q.units = std::move(units);
    q.latMin = 40, q.latMax = 41, q.lonMin = -74, q.lonMax = -73;
    q.zoneFile = ZoneFile();
    return q;
  }

  // Text is taken after every slice and once more after the last, because the slice that returns
  // false may have added lines too.
  Result Search(const BeenHereQuery& q, int threads = 0) {
    BeenHereSearch search(q, TextOfTime, threads);
    QString text;
    while (search.RunSlice()) text += search.TakeNewText();
    text += search.TakeNewText();
    return {text, search.Visits()};
  }

  QTemporaryDir dir_;
  std::shared_ptr<RecordingMessageSink> messages_;
};

// In A (level 1), the target B (level 2) and C nested in B (level 3); D elsewhere.
const QList<ZoneEntry> kZones = {Box("A", 1, 39, -75, 42, -72), Box("B", 2, 40, -74, 41, -73),
                                 Box("C", 3, 40.4, -73.6, 40.6, -73.4), Box("D", 1, 50, 10, 51, 11)};
// The ID of B, second in kZones; the first zone of a file gets 2000, as the repeated ID test
// shows.
const QString kTargetZone = "2008";

// Places a walk wanders between: inside C, in B only, in A only, far away, and on B's edge.
const double kPlaces[][2] = {{40.5, -73.5}, {40.2, -73.8}, {39.5, -74.5}, {45, -80},
                             {40.0, -73.5}, {40.5, -73.0}, {40.3, -73.7}};

TEST_F(BeenHereSearchTest, EqualsThePlainWalkOnRandomFixtures) {
  size_t areaVisits = 0, zoneVisits = 0;
  for (int seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    // Without this, hours written for the previous seed would stay in the folders and join this
    // seed's walk.
    QDir(Data()).removeRecursively();
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int unitCount = pick(1, 4);
    std::vector<BeenHereUnit> units;
    uint32_t firstTime = 0xFFFFFFFF, lastTime = 0;
    for (int j = 1; j <= unitCount; ++j) {
      const QString id = QString("A0000000000%1").arg(j);
      units.push_back({j, id});
      int place = pick(0, 6);
      for (int h = 0; h < 12; ++h) {
        if (pick(0, 2) == 0) continue;  // a gap
        // Twelve hours from 18:00 on 31 March run to 05:00 on 1 April, so the walks cross midnight
        // and a month's end.
        const uint32_t hour = PackedOf(QDateTime(QDate(2026, 3, 31), QTime(18, 0), Qt::UTC).addSecs(3600 * h));
        const int sizeKind = pick(0, 9);
        // One file in ten is empty. A full hour of 3600 records comes only with seeds divisible by
        // five, which keeps the run short; the other files aim at 1 to 30 records.
        const int count = sizeKind == 0 ? 0 : sizeKind == 9 && seed % 5 == 0 ? 3600 : pick(1, 30);
        QByteArray image;
        const int step = count == 3600 ? 1 : 60;
        std::vector<int> seconds;
        for (int s = 0; s < 3600 && int(seconds.size()) < count; s += step)
          if (count == 3600 || pick(0, 59) < count + 5) seconds.push_back(s);
        for (int s : seconds) {
          // The unit usually stays where it was, across file borders too, so visits span several
          // records and sometimes several hours.
          if (pick(0, 4) == 0) place = pick(0, 6);
          // Minutes and seconds can be added as a packed number because both fields are zero in
          // hour: s = 125 adds 2 minutes and 5 seconds.
          const uint32_t t = hour + PackedTime{0, 0, 0, 0, s / 60, s % 60}.Pack();
          image += Record(t, kPlaces[place][0], kPlaces[place][1]);
          firstTime = std::min(firstTime, t), lastTime = std::max(lastTime, t);
        }
        WriteFile(id, HourName(hour), image);
      }
    }
    // When no record was written, both still hold their start values; a real time gives the bounds
    // below something sensible to start from.
    if (firstTime > lastTime) firstTime = lastTime = Packed(2026, 4, 1, 0);
    BeenHereQuery q = AreaQuery(units);
    if (pick(0, 3) == 0) q.units = {units[pick(0, unitCount - 1)]};
    switch (pick(0, 3)) {
      case 0:
        break;
      case 1:
        // The 1 is taken off because the start bound is exclusive; a draw of 0 still admits the
        // oldest record. The two draws are independent, so the start may lie after the end, and
        // then nothing may be listed.
        q.timeStart = firstTime + pick(0, int(lastTime - firstTime)) - 1;
        q.timeEnd = firstTime + pick(0, int(lastTime - firstTime));
        break;
      case 2:
        q.timeStart = Packed(2031, 1, 1, 0);  // above every record
        break;
      default:
        q.timeEnd = Packed(2000, 1, 1, 0);  // below every record
        break;
    }
    q.mostRecentOnly = pick(0, 3) == 0;
    if (pick(0, 1) == 0) {
      QFile zones(ZoneFile());
      ASSERT_TRUE(zones.open(QIODevice::WriteOnly));
      zones.write(FormatZoneFile("Alerted", kZones));
      // Closing flushes the buffered bytes; the search opens the file by its path and would
      // otherwise find it short.
      zones.close();
      q.byArea = false;
      q.targetZoneId = kTargetZone;
    }
    const Result expected = ReferenceWalk(q);
    // With one to four units, three workers are sometimes more than the units and sometimes fewer.
    for (int threads : {1, 3}) {
      const Result got = Search(q, threads);
      EXPECT_EQ(got.text, expected.text);
      ASSERT_EQ(got.visits.size(), expected.visits.size());
      for (size_t k = 0; k < got.visits.size(); ++k) {
        EXPECT_EQ(got.visits[k].start, expected.visits[k].start);
        EXPECT_EQ(got.visits[k].end, expected.visits[k].end);
      }
    }
    // The fixtures include empty hour files, so this also shows that an empty file is no fault.
    EXPECT_TRUE(messages_->shown.isEmpty());
    (q.byArea ? areaVisits : zoneVisits) += expected.visits.size();
  }
  // The fixtures must reach both modes' visits, or the comparison proves little.
  EXPECT_GT(areaVisits, 20u);
  EXPECT_GT(zoneVisits, 20u);
}

// Units circling their own centres, as a fleet does over days: every circle crosses the area
// and the target zone; one worker per unit or one for all gives the plain walk's text.
TEST_F(BeenHereSearchTest, FleetOfCirclingUnitsOnAnyNumberOfThreads) {
  {
    QFile zones(ZoneFile());
    ASSERT_TRUE(zones.open(QIODevice::WriteOnly));
    zones.write(FormatZoneFile("Alerted", kZones));
  }
  std::vector<BeenHereUnit> units;
  const QDateTime first(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC);
  for (int u = 0; u < 6; ++u) {
    const QString id = QString("C000000000%1").arg(u, 2, 10, QChar('0'));
    units.push_back({u + 1, id});
    for (int h = 0; h < 60; ++h) {
      QByteArray image;
      for (int s = 0; s < 3600; s += 30) {
        const qint64 second = 3600 * h + s;
        // One circle takes 21600 seconds, six hours, so sixty hours hold ten circles. The units
        // share a centre and start u radians apart, which spreads their passes over time.
        const double angle = 2 * M_PI * double(second % 21600) / 21600 + u;
        // The lowest point of the circle is latitude 41.1 - 0.6 = 40.5 at longitude -73.5, within
        // the rectangle below.
        image += Record(PackedOf(first.addSecs(second)), 41.1 + 0.6 * std::sin(angle), -73.5 + 0.6 * std::cos(angle));
      }
      WriteFile(id, HourName(PackedOf(first.addSecs(3600 * h))), image);
    }
  }
  BeenHereQuery area = AreaQuery(units);
  area.latMin = 40.3, area.latMax = 40.7, area.lonMin = -73.9, area.lonMax = -73.1;
  BeenHereQuery zone = AreaQuery(units);
  zone.byArea = false;
  zone.targetZoneId = kTargetZone;
  BeenHereQuery day = area;
  // The middle day, with 1 taken off so that a record at its very first second counts. It holds
  // four circles for each of six units, 24 passes, which is enough for the check below.
  day.timeStart = PackedOf(first.addDays(1)) - 1;
  day.timeEnd = PackedOf(first.addDays(2));
  for (const BeenHereQuery& q : {area, zone, day}) {
    const Result expected = ReferenceWalk(q);
    EXPECT_GT(expected.visits.size(), 20u);
    for (int threads : {1, 2, 6}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(Search(q, threads).text, expected.text);
    }
  }
  EXPECT_TRUE(messages_->shown.isEmpty());
}

// The four-digit zone IDs repeat every 8192 zones: the target is the zone the ID names first in
// the file (the one its menu offers), not a later zone that shares the text; a point in that
// later zone ends the target's visit like any point outside it.
TEST_F(BeenHereSearchTest, ARepeatedZoneIdNamesTheFirstZoneOnly) {
  QList<ZoneEntry> zones = {Box("Target", 1, 40, -74, 41, -73)};
  // The target and these 8191 zones make 8192, so the zone appended next is the first to get the
  // target's ID again.
  for (int k = 1; k < 8192; ++k) zones.append(Box("Far", 1, -41, 100, -40, 101));
  zones.append(Box("Same ID", 1, 50, 10, 51, 11));
  {
    QFile file(ZoneFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(FormatZoneFile("Alerted", zones));
  }
  const uint32_t hour = Packed(2026, 5, 1, 10);
  QByteArray image;
  // If the later zone counted as the target, the visit would run on from second 1 to second 4; the
  // expected visit ends at second 2.
  const double places[][2] = {{45, 0}, {40.5, -73.5}, {40.5, -73.5}, {50.5, 10.5}, {50.5, 10.5}, {45, 0}};
  for (int s = 0; s < 6; ++s) image += Record(hour + s, places[s][0], places[s][1]);
  WriteFile("E00000000001", HourName(hour), image);
  BeenHereQuery q = AreaQuery({{1, "E00000000001"}});
  q.byArea = false;
  q.targetZoneId = "2000";
  const Result got = Search(q, 2);
  ASSERT_EQ(got.visits.size(), 1u);
  QString text;
  QDateTime start, end;
  TextOfTime(hour + 1, &text, &start);
  TextOfTime(hour + 2, &text, &end);
  EXPECT_EQ(got.visits[0].start, start);
  EXPECT_EQ(got.visits[0].end, end);
}

// Two units with records of equal times, and a third whose next file is gone when its turn
// comes: on equal times the unit listed first goes first, so the third unit's place in the
// list decides which visits the stream lists before it ends.
TEST_F(BeenHereSearchTest, EqualTimesAndAnEndingFaultAcrossUnits) {
  // Units 1 and 2 are inside at 12:00 and 12:02 and outside at 12:01. Unit 3 has one record at
  // 12:01, and its search for the next one meets the missing file. Listed last, it comes after
  // both 12:01 records: five merged, two visits closed. Listed first, it precedes them: the two
  // 12:02 records and its own make three, and no visit has closed.
  const uint32_t h10 = Packed(2026, 5, 1, 10), h11 = Packed(2026, 5, 1, 11), h12 = Packed(2026, 5, 1, 12);
  const QString u1 = "D00000000001", u2 = "D00000000002", u3 = "D00000000003";
  for (const QString& id : {u1, u2}) {
    WriteFile(id, HourName(h12),
              Record(h12, 40.5, -73.5) + Record(h12 + (1 << 6), 45, -80) + Record(h12 + (2 << 6), 40.5, -73.5));
    WriteFile(id, HourName(h10), Record(h10, 45, -80));
  }
  WriteFile(u2, "zz-torn", QByteArray(20, 'x'));
  WriteFile(u3, HourName(h12), Record(h12 + (1 << 6), 45, -80));
  const struct {
    std::vector<BeenHereUnit> units;
    QString text;
    int64_t merged;
  } cases[] = {
      {{{1, u1}, {2, u2}, {3, u3}},
       "0001 Unit-1:      05/01/26 12:02:00 PM\r\n0002 Unit-2:      05/01/26 12:02:00 PM\r\n",
       5},
      {{{3, u3}, {1, u1}, {2, u2}}, "", 3},
  };
  for (const auto& c : cases) {
    for (int threads : {1, 3}) {
      SCOPED_TRACE(c.merged * 10 + threads);
      messages_->shown.clear();
      // Written again for each run, because the run before removed it.
      WriteFile(u3, HourName(h11), Record(h11, 45, -80));
      BeenHereSearch search(AreaQuery(c.units), TextOfTime, threads);
      while (!search.NamesTaken()) ASSERT_TRUE(search.RunSlice());
      QFile::remove(Data() + u3 + "/" + HourName(h11));
      QString text;
      while (search.RunSlice()) text += search.TakeNewText();
      text += search.TakeNewText();
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(search.MergedRecords(), c.merged);
      ASSERT_EQ(messages_->shown.size(), 2);
      // The torn name sorts after the hour names, so it is met first, as if it were the newest
      // file, and its message comes before the one for the missing file.
      EXPECT_EQ(messages_->shown[0].text, "Error 65387: Corrupted file -- " + Data() + u2 + "/zz-torn");
      // FileCount_In(J) matches the number of the unit's files already read when the missing one
      // was due: 1 here, 6 in the test with six full hours.
      EXPECT_EQ(messages_->shown[1].text, "Error 853451: CreateFile failed\r\nNumber 2\r\nFileCount_In(J) = 1");
    }
  }
}

// One hour of records every `step` seconds, all at one place.
QByteArray Hour(uint32_t hour, int count, int step, double lat, double lon) {
  QByteArray image;
  for (int k = 0; k < count; ++k) {
    // Offsets are added field by field with no carry at 60, so a start time with minutes in it
    // must leave room: 16:40 plus 0 to 4 seconds is fine, 16:58 plus 5 is not.
    const int s = k * step;
    image += Record(hour + PackedTime{0, 0, 0, 0, s / 60, s % 60}.Pack(), lat, lon);
  }
  return image;
}

const QString kUnit = "0A1B2C3D4E5F";

TEST_F(BeenHereSearchTest, FileFaults) {
  const uint32_t h10 = Packed(2026, 5, 1, 10), h11 = Packed(2026, 5, 1, 11), h12 = Packed(2026, 5, 1, 12);
  // Newest first: a name after the hour names with a torn length, then a full hour of 3600
  // records (more than the old fixed read held) with a visit in its middle, then a torn hour
  // file, an empty one, and the oldest hour with a visit that the torn files must not hide.
  QByteArray full = Hour(h12, 3600, 1, 45, -80);
  // Record 1000 of a file with one record a second is 16 minutes 40 seconds past the hour. Five
  // records replace five, so the length stays whole and the visit runs from 12:16:40 to 12:16:44.
  full.replace(1000 * kRecordSize, 5 * kRecordSize,
               Hour(h12 + PackedTime{0, 0, 0, 0, 16, 40}.Pack(), 5, 1, 40.5, -73.5));
  WriteFile(kUnit, "zz-not-an-hour", QByteArray(20, 'x'));
  WriteFile(kUnit, HourName(h12), full);
  // Three whole records and four stray bytes. The whole ones lie inside the rectangle, so reading
  // them despite the torn length would add to the visits.
  WriteFile(kUnit, HourName(h11), Hour(h11, 3, 60, 40.5, -73.5) + "torn");
  WriteFile(kUnit, HourName(h11).replace("_0", "_1"), {});
  WriteFile(
      kUnit, HourName(h10),
      Hour(h10, 2, 60, 45, -80) + Hour(h10 + (5 << 6), 2, 60, 40.5, -73.5) + Hour(h10 + (10 << 6), 1, 60, 45, -80));
  // Its length is torn as well, yet only two messages are expected below: a file with such a dot
  // name is not taken as an hour.
  WriteFile(kUnit, ".tmp-26050110-x", QByteArray(3, 'q'));
  // An ID that is no unit ID gives no path, even to a folder that exists.
  WriteFile("../Data/" + kUnit, "x", {});
  // Were the second ID accepted, the same visits would be listed again for Unit-2.
  const Result got = Search(AreaQuery({{1, kUnit}, {2, "../Data/" + kUnit}, {3, "short"}}));
  EXPECT_EQ(got.text,
            "0001 Unit-1:      05/01/26 12:16:40 PM -- 05/01/26 12:16:44 PM\r\n"
            "0002 Unit-1:      05/01/26 10:05:00 AM -- 05/01/26 10:06:00 AM\r\n");
  ASSERT_EQ(messages_->shown.size(), 2);
  EXPECT_EQ(messages_->shown[0].text, "Error 65387: Corrupted file -- " + Data() + kUnit + "/zz-not-an-hour");
  EXPECT_EQ(messages_->shown[1].text, "Error 65387: Corrupted file -- " + Data() + kUnit + "/" + HourName(h11));
}

// A stray file larger than any hour could be is passed over without being read into memory.
TEST_F(BeenHereSearchTest, AFileLargerThanAnyHourIsPassedOverUnread) {
  const uint32_t h10 = Packed(2026, 5, 1, 10);
  // The outside record at 10:00 is needed to close the visit; without it the visit would still be
  // open at the end of the walk and would not be listed.
  WriteFile(kUnit, HourName(h10), Hour(h10, 1, 60, 45, -80) + Hour(h10 + (5 << 6), 2, 60, 40.5, -73.5));
  WriteFile(kUnit, "zz-huge", {});
  QFile huge(Data() + kUnit + "/zz-huge");
  // That is 65 MiB, against 50,400 bytes for a full hour of 3600 records.
  ASSERT_TRUE(huge.resize(qint64{65} << 20));  // sparse: no disk is spent
  const Result got = Search(AreaQuery({{1, kUnit}}));
  EXPECT_EQ(got.text, "0001 Unit-1:      05/01/26 10:05:00 AM -- 05/01/26 10:06:00 AM\r\n");
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_EQ(messages_->shown[0].text, "Error 65387: Corrupted file -- " + Data() + kUnit + "/zz-huge");
}

TEST_F(BeenHereSearchTest, AFileGoneBeforeItsTurnEndsTheSearch) {
  const uint32_t h0 = Packed(2026, 5, 1, 0);
  WriteFile(kUnit, HourName(h0), Hour(h0, 10, 1, 40.5, -73.5));
  for (int h = 1; h <= 6; ++h) WriteFile(kUnit, HourName(h0 + (h << 12)), Hour(h0 + (h << 12), 3600, 1, 45, -80));
  BeenHereSearch search(AreaQuery({{1, kUnit}}), TextOfTime);
  while (!search.NamesTaken()) ASSERT_TRUE(search.RunSlice());
  QFile::remove(Data() + kUnit + "/" + HourName(h0));
  search.RunToEnd();
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_EQ(messages_->shown[0].text, "Error 853451: CreateFile failed\r\nNumber 2\r\nFileCount_In(J) = 6");
  // The six newer hours of 3600 records are all merged before the missing oldest file ends the
  // walk.
  EXPECT_EQ(search.MergedRecords(), 21600);
}

TEST_F(BeenHereSearchTest, RecordsOutOfOrderEndTheSearch) {
  const uint32_t h = Packed(2026, 5, 1, 10);
  // Read backwards, second 1 comes first and second 5 after it, a step forward in time. The
  // message gives offsets counted from 1: the second 14-byte record starts at 15, the first at 1.
  WriteFile(kUnit, HourName(h), Record(h + 5, 45, -80) + Record(h + 1, 45, -80));
  Search(AreaQuery({{1, kUnit}}));
  ASSERT_EQ(messages_->shown.size(), 1);
  const QString name = kUnit + "/" + HourName(h);
  EXPECT_EQ(messages_->shown[0].text, "Error 776143: DP_Count = 2\r\nprevious time (" +
                                          QString::number(h + 1, 16).toUpper() + ") less than current time (" +
                                          QString::number(h + 5, 16).toUpper() +
                                          ")\r\nJ = 1, KO = 0, "
                                          "DataFileName = " +
                                          name + ", Ix(J) = 15\r\nJ = 1, KO = 0, DataFileName = " + name +
                                          ", Ix(J) = 1\r\n\r\nFile Size = 28,       difference = 27");
}

TEST_F(BeenHereSearchTest, CancelStopsAtTheNextSlice) {
  const uint32_t h = Packed(2026, 5, 1, 10);
  for (int k = 0; k < 6; ++k)
    WriteFile(kUnit, HourName(h + (k << 12)),
              Hour(h + (k << 12), 1800, 2, 40.5, -73.5) + Hour(h + (k << 12) + (1 << 6), 1, 1, 45, -80));
  BeenHereSearch search(AreaQuery({{1, kUnit}}), TextOfTime);
  EXPECT_TRUE(search.RunSlice());
  // Cancel does not report the end itself; the next RunSlice does, by returning false.
  search.Cancel();
  EXPECT_FALSE(search.RunSlice());
  EXPECT_TRUE(search.Ended());
  EXPECT_TRUE(search.TakeNewText().isEmpty());
  EXPECT_TRUE(search.Visits().empty());
}

// A search given up while its workers read: they stop, and nothing outlives the search.
TEST_F(BeenHereSearchTest, DroppedWhileWalking) {
  std::vector<BeenHereUnit> units;
  for (int j = 1; j <= 12; ++j) {
    const QString id = QString("B000000000%1").arg(j, 2, 10, QChar('0'));
    units.push_back({j, id});
    for (int k = 0; k < 40; ++k) {
      // Forty hours run into the next day, so the time is computed with QDateTime; adding k to the
      // packed hour field, as the shorter tests do, would pass 23.
      const uint32_t hour = PackedOf(QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC).addSecs(3600 * k));
      WriteFile(id, HourName(hour), Hour(hour, 120, 30, 40.5, -73.5));
    }
  }
  for (int round = 0; round < 20; ++round) {
    auto search = std::make_unique<BeenHereSearch>(AreaQuery(units), TextOfTime, 4);
    while (!search->NamesTaken()) ASSERT_TRUE(search->RunSlice());
    search->RunSlice();  // the walks start
    // Even rounds cancel before dropping the search; odd rounds leave the stopping of the workers
    // to the destructor alone.
    if (round % 2 == 0) search->Cancel();
    search.reset();
  }
  EXPECT_TRUE(messages_->shown.isEmpty());
}

}  // namespace
