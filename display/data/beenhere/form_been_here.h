#pragma once
// formBeenHere: "Been Here?" asks when units were at a place (a rectangle from the map, or an
// alert zone) and lists the visits; a double-click on a visit shows its days on the map.
//
// The openers set the public values, then show the window. The search runs in slices from a
// zero-time timer; closing the window or Cancel stops it at its next slice.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class BeenHereSearch;

// A visit line's time: the local date and time as the display writes them; false for no date.
bool BeenHereTimeText(uint32_t packed, QString* text, QDateTime* local);

// The result box: a click selects the line under it, a double-click opens that visit.
class BeenHereResultBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  using QPlainTextEdit::QPlainTextEdit;
  std::function<void()> onMouseDown, onDoubleClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class formBeenHere : public QWidget {
  Q_OBJECT
 public:
  explicit formBeenHere(QWidget* owner = nullptr);
  ~formBeenHere() override;

  // Public values: set by the openers, kept while the window is closed and opened again.
  static inline QString Place;
  static inline QString TargetZoneID;
  static inline bool ByArea = true;
  static inline double LatMin = 0, LatMax = 0, LonMin = 0, LonMax = 0;

  // A double-click's range, start and end dates (local), applied to the main window's pickers
  // and reloaded. Replaceable for tests.
  static inline std::function<void(const QDateTime& start, const QDateTime& end)> ShowVisitRange;

  void Form_Load();
  void Form_Resize();
  void WhichEvents_Click(int Index);
  void cbInterval_Click(int Index);
  void cmdSearch_Click();
  void cmdCancel_Click();
  // The map page's address answer: sets the hidden label and, through its change, Place.
  void SetReverseGeoCode(const QString& address);
  void lblReverseGeoCode_Change();
  // Place and, while no search has locked the window, the caption that names it.
  void SetPlace(const QString& place);
  void txtT_MouseDown();
  void txtT_DblClick();
  void CheckIfInZone();
  bool Searching() const { return search_ != nullptr; }

  QLabel* lblGeoCode = nullptr;
  std::array<QRadioButton*, 2> WhichEvents{};
  std::array<QCheckBox*, 2> cbInterval{};
  std::array<QDateTimeEdit*, 2> DT{};
  QComboBox* MobileUnit = nullptr;
  QPushButton* cmdSearch = nullptr;
  QPushButton* cmdCancel = nullptr;
  BeenHereResultBox* txtT = nullptr;
  QLabel* lblReverseGeoCode = nullptr;

  // The visits of the last search (visit n at n - 1), local date-times.
  std::vector<QDateTime> EventStart, EventEnd;
  int SelLine = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RunSearchSlice();
  void EndSearch();

  std::shared_ptr<BeenHereSearch> search_;
  bool resizing_ = false;
};

// The two openers: each sets every public value its kind of search reads, then shows the window
// without blocking (a loaded window keeps its state and comes forward).
void OpenBeenHereForArea(double latMin, double latMax, double lonMin, double lonMax);
void OpenBeenHereForZone(const QString& zoneId, const QString& place);

// The one "Been Here?" window, loaded on first use (Form_Load runs then).
formBeenHere& BeenHere();
formBeenHere* BeenHereIfLoaded();
void UnloadBeenHere();
