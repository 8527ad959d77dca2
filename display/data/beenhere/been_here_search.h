#pragma once
// BeenHereSearch: when were units inside a place? Walks the data server's hour files of the
// chosen units backwards in time as one merged stream, newest record first (on equal times the
// lower unit number first), and lists every visit: a run of consecutive records of one unit
// inside the place, written when the unit's next older record lies outside it.
//
// Qt Core only. The window drives it in slices of kSliceRecords merged records from a
// zero-time timer, so no events are serviced inside the walk; Cancel() stops it at the next
// slice or after the message box that is showing.
//
// Files are read whole, newest first, into one buffer per unit. Files whose name gives an hour
// after the end bound are passed over unread; the walk ends at the start bound, so older files
// are never opened. The zone mode tests the target zone's bounding box before the alert check.
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alert_check.h"
#include "data/beenhere/newest_first_tree.h"

struct BeenHereUnit {
  int j = 0;   // the unit's number in the unit choice list, shown in the visit lines
  QString id;  // 12 hex digits; any other text contributes nothing
};

// Everything the search reads, taken once at its start.
struct BeenHereQuery {
  QString dataFolder;  // ends in "/"
  std::vector<BeenHereUnit> units;
  uint32_t timeStart = 0;          // PackedTime (UTC): the walk ends at the first record not above it
  uint32_t timeEnd = 0x7FFFFFFFu;  // records above it are skipped
  bool mostRecentOnly = false;     // end after the first visit
  bool byArea = true;              // the rectangle below, else the zone TargetZoneID
  double latMin = 0, latMax = 0, lonMin = 0, lonMax = 0;  // degrees; inside is strictly between
  QString targetZoneId;
  QString zoneFile;
};

// The local text and date-time of a packed UTC time; false when it is no calendar date.
using PackedTimeText = std::function<bool(uint32_t packed, QString* text, QDateTime* local)>;

struct BeenHereVisit {
  QDateTime start;  // local, first (oldest) point of the visit
  QDateTime end;    // local, last point
};

class BeenHereSearch {
 public:
  static constexpr int kSliceRecords = 20000;

  BeenHereSearch(BeenHereQuery query, PackedTimeText timeText);
  ~BeenHereSearch();
  BeenHereSearch(const BeenHereSearch&) = delete;
  BeenHereSearch& operator=(const BeenHereSearch&) = delete;

  // Merges records until the next 20000th one or the end; false once the search has ended.
  bool RunSlice();
  void RunToEnd();
  // Stops the walk at its next step and closes its files.
  void Cancel();
  bool Ended() const { return ended_; }

  // Visit lines written since the last call, each ending in CR LF.
  QString TakeNewText();
  const std::vector<BeenHereVisit>& Visits() const { return visits_; }
  int64_t MergedRecords() const { return dpCount_; }

  // Called after every 20000th merged record with the progress caption.
  std::function<void(const QString& caption)> onProgress;

 private:
  struct Unit;

  void Start();
  void End();
  bool Prime(Unit& u);  // false ends the search
  bool ReadNextFile(Unit& u, bool* gotRecord);
  bool ReadWhole(Unit& u, bool* passOver);
  bool ProcessTop();
  bool Inside(const char* record);
  bool Report(const QString& text);  // false when the search is no longer wanted
  QString TimeTextOrHex(uint32_t packed);

  BeenHereQuery query_;
  PackedTimeText timeText_;
  std::vector<Unit> units_;
  // Keys (time << 32 | ~unit index): the newest record first, the lower unit on a tie.
  NewestFirstTree newest_;
  int primeNext_ = -1;  // the unit selected last, primed at the start of the next cycle
  bool started_ = false;
  bool ended_ = false;
  bool cancelled_ = false;

  uint32_t prevTime_ = 0x7FFFFFFFu;
  // Where a merged record came from, for the order message.
  struct RecordPlace {
    int j = 0;
    int slot = 0;
    const QString* id = nullptr;
    const std::string* name = nullptr;
    qsizetype ix = 0;  // 1-based byte position
    QString Text() const;
  } prev_;
  int64_t dpCount_ = 0;
  QString newText_;
  std::vector<BeenHereVisit> visits_;

  std::unique_ptr<AlertCheck> alert_;
  std::optional<ZoneBounds> zoneBox_;  // the target zone's; none when the zone file has no such zone
};
