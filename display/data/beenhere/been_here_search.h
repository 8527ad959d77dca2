#pragma once
// BeenHereSearch: when were units inside a place? Walks the data server's hour files of the
// chosen units backwards in time as one merged stream, newest record first (on equal times the
// lower unit number first), and lists every visit: a run of consecutive records of one unit
// inside the place, written when the unit's next older record lies outside it.
//
// Qt Core only. A visit and every message depend on one unit's records alone, so each unit is
// walked whole on a worker thread, which notes its visits and messages with the time of the
// record they follow. The slices that the window runs from a zero-time timer then merge those
// notes in the order of the merged stream, so the text is the one a single walk would write.
// The slices wait briefly for the workers each time: first for the units' name lists, then for
// the walks, showing progress; the last ones merge. Cancel() stops the workers at their next
// record and the merge at its next step or after the message box that is showing; the
// destructor waits for the workers, which touch nothing but their own unit.
//
// Files are read whole, newest first. Files whose name gives an hour after the end bound are
// passed over unread; a unit's walk ends at the start bound, so older files are never opened.
// The zone mode loads the zone file once at the start and checks every worker's records against
// one read-only compact copy of the zones (ZoneShapes), after the target zone's bounding box.
// The target is the first zone in file order with the chosen zone ID, the one its menu names: a
// file of more than 8192 zones repeats the four-digit IDs, and a zone that merely shares the
// text is another place.
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/beenhere/newest_first_tree.h"
#include "zone_shapes.h"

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

  // threads: worker threads, 0 for DefaultWorkers().
  BeenHereSearch(BeenHereQuery query, PackedTimeText timeText, int threads = 0);
  // A walk spends much of its time waiting for the disk and the kernel's name look-ups, so a few
  // walks a core keep the cores busy when the files are not cached.
  static int DefaultWorkers();
  ~BeenHereSearch();
  BeenHereSearch(const BeenHereSearch&) = delete;
  BeenHereSearch& operator=(const BeenHereSearch&) = delete;

  // One step of the search, never blocking for long; false once the search has ended.
  bool RunSlice();
  void RunToEnd();
  // Stops the walk at its next step and closes its files.
  void Cancel();
  bool Ended() const { return ended_; }
  // True once every unit's file names are taken; no file has been read before.
  bool NamesTaken() const { return phase_ != Phase::Listing; }

  // Visit lines written since the last call, each ending in CR LF.
  QString TakeNewText();
  const std::vector<BeenHereVisit>& Visits() const { return visits_; }
  // The records the merged stream took before its end; after "Most Recent Event Only" ended it,
  // the records walked, which may be more (on units whose visits came later in the stream).
  int64_t MergedRecords() const { return dpCount_; }

  // Called from a slice once the records walked pass another 20000, with the progress caption.
  std::function<void(const QString& caption)> onProgress;

 private:
  struct Unit;
  struct Note;
  class Walk;

  void StartListing();
  void StartWalks();
  void StartWorkers(const std::function<void(Unit&)>& job);
  void StopWorkers();
  bool WaitForWorkers();
  void ShowProgress();
  void StartMerge();
  bool MergeNotes();  // false once the merge has ended
  bool TakeNote(int k, const Note& note);
  int64_t RecordsBefore(int k, const Note& note);
  void End();
  QString TimeTextOrHex(uint32_t packed);

  BeenHereQuery query_;
  PackedTimeText timeText_;
  int threads_ = 1;
  std::vector<std::unique_ptr<Unit>> units_;
  std::unique_ptr<const ZoneShapes> zones_;  // shared by every worker, read only
  int targetPlace_ = -1;                     // in zones_; -1 when the zone file has no such zone
  std::optional<ZoneBounds> zoneBox_;        // the target zone's

  // Workers take units in turn; each unit is touched by one worker until it is counted done.
  std::vector<std::thread> workers_;
  std::atomic<int> nextUnit_{0};
  std::atomic<bool> stop_{false};
  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
  int unitsDone_ = 0;  // under doneMutex_

  enum class Phase { Listing, Walking, Merging } phase_ = Phase::Listing;
  bool ended_ = false;
  std::atomic<bool> cancelled_{false};
  int64_t progressShown_ = 0;
  // Keys (time << 32 | ~unit index) of each unit's next note: the first note first.
  NewestFirstTree nextNote_;
  int64_t dpCount_ = 0;
  QString newText_;
  std::vector<BeenHereVisit> visits_;
};
