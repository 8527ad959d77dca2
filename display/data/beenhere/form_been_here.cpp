/*
 * Puts up the window that asks when units were inside an area or zone, runs the search and lists
 * the visits found. The openers store the target in static fields before or just after the single
 * window is loaded, and the search button copies those fields and the window's inputs into a
 * BeenHereQuery. From then on a zero-time timer runs one slice of the search per turn of the event
 * loop, and each slice's new text is appended to the result box. When the last slice returns, the
 * visit times are kept by line number, so that a double-click on a line can hand its days to the
 * main window.
 */
#include "data/beenhere/form_been_here.h"

#include <QPointer>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>

#include "data/beenhere/been_here_search.h"
#include "data/packed_time.h"
#include "data/unit_menus.h"
#include "library.h"
#include "map/module1_map.h"
#include "run_error.h"
#include "shell/default_instance.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/text_room.h"

namespace {

// The pixel sizes are the twip sizes divided by 15, for example 6495 / 15 = 433.
constexpr int kWidth = 433;          // 6495 twips
constexpr int kShortHeight = 182;    // 2730 twips: "Most Recent Event Only"
constexpr int kMinimumHeight = 400;  // 6000 twips
constexpr int kResultTop = 144;      // 2160 twips
const QColor kSearchingBack(0xFF, 0xDD, 0xDD);
const QDateTime kFirstPackable(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime kLastPackable(QDate(2031, 12, 31), QTime(23, 59, 59), Qt::UTC);

// The factory runs Form_Load right after construction, because Form_Load fills the unit list that
// the constructor creates.
DefaultInstance<formBeenHere>& Instance() {
  static DefaultInstance<formBeenHere> instance([] {
    auto* window = new formBeenHere(MainForm());
    window->Form_Load();
    return window;
  });
  return instance;
}

// A picker's local value as a packed UTC time, clamped to the years a packed time holds.
uint32_t PackedUtc(const QDateTime& local) {
  // UtcBias is in minutes and is added to get UTC: with a bias of 300, a picker showing 12:00
  // gives 17:00. The pickers carry the UTC time spec only so that Qt applies no zone or daylight
  // shift of its own to the digits shown.
  const QDateTime utc = std::clamp(local.addSecs(int64_t(Module1::UtcBias) * 60), kFirstPackable, kLastPackable);
  return uint32_t(Module1::DateToPacked(utc));
}

void SetBack(QWidget* w, const QColor& color) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Base, color);
  w->setPalette(palette);
}

void ApplyRangeToMainWindow(const QDateTime& start, const QDateTime& end) {
  formMain* main = MainForm();
  if (!main) return;
  main->CreateDatePickers();
  main->SetPickerValue(0, start);
  main->SetPickerValue(1, end);
  main->cmdok_Reload_Click();
}

}  // namespace

// Turns a RunError from an impossible date into false. The throw comes before the assignment, so
// *text keeps its old value then.
bool BeenHereTimeText(uint32_t packed, QString* text, QDateTime* local) {
  try {
    *text = Module1::PackedToText(int32_t(packed), false, *local);
    return true;
  } catch (const RunError&) {
    return false;
  }
}

formBeenHere& BeenHere() { return Instance().Get(); }

// The bounds are static fields read only when a search starts, so a call during a running search
// leaves that search's own copy untouched.
void OpenBeenHereForArea(double latMin, double latMax, double lonMin, double lonMax) {
  formBeenHere::ByArea = true;
  formBeenHere::LatMin = latMin, formBeenHere::LatMax = latMax;
  formBeenHere::LonMin = lonMin, formBeenHere::LonMax = lonMax;
  BeenHere().show();
  BeenHere().raise();
}

void OpenBeenHereForZone(const QString& zoneId, const QString& place) {
  formBeenHere::ByArea = false;
  formBeenHere::TargetZoneID = zoneId;
  // The window may already be loaded (the page's address answer loads it) with the caption of an
  // earlier place: the zone named here is what the window asks about.
  BeenHere().SetPlace(place);
  BeenHere().show();
  BeenHere().raise();
}
formBeenHere* BeenHereIfLoaded() { return Instance().IfLoaded(); }
void UnloadBeenHere() { Instance().Unload(); }

// The base class must handle the press first: it moves the caret to the click, and the hook then
// selects the line by that caret.
void BeenHereResultBox::mousePressEvent(QMouseEvent* event) {
  QPlainTextEdit::mousePressEvent(event);
  if (onMouseDown) onMouseDown();
}

void BeenHereResultBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  if (onDoubleClick) onDoubleClick();
}

formBeenHere::formBeenHere(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
  // Closing destroys the window, so code that can run across a close has to check a QPointer
  // before it touches a member.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Been Here?"));
  auto label = [this](QRect r) {
    auto* l = new QLabel(this);
    l->setTextFormat(Qt::PlainText);  // page text never renders as rich text
    l->setGeometry(r);
    return l;
  };
  lblGeoCode = label({0, 8, 425, 17});
  lblGeoCode->setAlignment(Qt::AlignCenter);
  QFont bold = lblGeoCode->font();
  bold.setBold(true);
  bold.setPointSizeF(8.25);
  lblGeoCode->setFont(bold);
  const char* events[2] = {"Most Recent Event Only", "All Events in Range (up to 500)"};
  const char* intervals[2] = {"From the Beginning of Data", "Until Now"};
  for (int k = 0; k < 2; ++k) {
    WhichEvents[k] = new QRadioButton(QString::fromLatin1(events[k]), this);
    WhichEvents[k]->setGeometry(8, 26 + 24 * k, 177, 17);
    TextRoom::FitWidth(*WhichEvents[k]);
    connect(WhichEvents[k], &QRadioButton::clicked, this, [this, k] { WhichEvents_Click(k); });
    cbInterval[k] = new QCheckBox(QString::fromLatin1(intervals[k]), this);
    cbInterval[k]->setGeometry(224, 27 + 24 * k, 193, 15);
    TextRoom::FitWidth(*cbInterval[k]);
    cbInterval[k]->setChecked(true);
    connect(cbInterval[k], &QCheckBox::clicked, this, [this, k] { cbInterval_Click(k); });
    DT[k] = new QDateTimeEdit(QDateTime(QDate(2010, 12, 10), QTime(0, 0), Qt::UTC), this);
    DT[k]->setTimeSpec(Qt::UTC);
    DT[k]->setGeometry(240, 24 + 24 * k, 177, 21);
    DT[k]->hide();
  }
  // setChecked does not emit clicked, so WhichEvents_Click does not run here. The starting state
  // already fits this choice: check boxes shown, pickers hidden.
  WhichEvents[1]->setChecked(true);
  MobileUnit = new QComboBox(this);
  MobileUnit->setGeometry(8, 80, 409, 21);
  cmdSearch = new QPushButton(QStringLiteral("Search Now"), this);
  cmdSearch->setGeometry(8, 112, 193, 21);
  connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setGeometry(224, 112, 193, 21);
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  txtT = new BeenHereResultBox(this);
  txtT->setGeometry(8, kResultTop, 409, 0);
  txtT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtT->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtT->onMouseDown = [this] { txtT_MouseDown(); };
  txtT->onDoubleClick = [this] { txtT_DblClick(); };
  lblReverseGeoCode = label({32, 240, 129, 17});
  lblReverseGeoCode->hide();
  resize(kWidth, kMinimumHeight);
  if (owner) move(owner->geometry().center() - rect().center());
}

// Dropping search_ alone would not stop a search whose slice is still on the stack, since
// RunSearchSlice holds a second reference; Cancel makes that slice end.
formBeenHere::~formBeenHere() {
  if (search_) search_->Cancel();
}

void formBeenHere::Form_Load() {
  // The "All" entry takes index 0, so the combo index of every unit entry is its number from 1 on,
  // which CheckIfInZone passes on as j.
  MobileUnit->clear();
  MobileUnit->addItem(QStringLiteral("All Mobile Units"));
  if (UnitMenus().entries)
    for (const UnitMenuEntry& unit : UnitMenus().entries()) MobileUnit->addItem(unit.caption);
  MobileUnit->setCurrentIndex(0);
  setWindowTitle(QStringLiteral("Been to ") + Place + QStringLiteral("? "));
}

void formBeenHere::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// Keeps the width fixed and the height at 182 for the short form or at least 400 for the full one;
// the result box gets what lies below 144, so 38 or at least 256. The resize call can re-enter
// through resizeEvent, which the resizing_ flag stops.
void formBeenHere::Form_Resize() {
  if (resizing_) return;
  resizing_ = true;
  int h = height();
  if (WhichEvents[0]->isChecked())
    h = kShortHeight;
  else
    h = std::max(h, kMinimumHeight);
  resize(kWidth, h);
  txtT->setFixedHeight(std::max(0, height() - kResultTop));
  resizing_ = false;
}

void formBeenHere::WhichEvents_Click(int Index) {
  for (int k = 0; k < 2; ++k) {
    cbInterval[k]->setVisible(Index == 1);
    DT[k]->setVisible(Index == 1 && !cbInterval[k]->isChecked());
  }
  Form_Resize();
}

// The index is not needed, as both pickers are set again from their own check boxes: a ticked box
// means an open end and hides its picker.
void formBeenHere::cbInterval_Click(int) {
  for (int k = 0; k < 2; ++k) DT[k]->setVisible(!cbInterval[k]->isChecked());
}

// The wait cursor covers only the set-up; CheckIfInZone returns once the first slice is queued,
// and the search goes on from the event loop.
void formBeenHere::cmdSearch_Click() {
  setCursor(Qt::WaitCursor);
  txtT->clear();
  CheckIfInZone();
  unsetCursor();
}

void formBeenHere::cmdCancel_Click() { close(); }

// QLabel has no signal for changed text, so the change handler is called by hand.
void formBeenHere::SetReverseGeoCode(const QString& address) {
  lblReverseGeoCode->setText(address);
  lblReverseGeoCode_Change();
}

void formBeenHere::lblReverseGeoCode_Change() { SetPlace(lblReverseGeoCode->text()); }

void formBeenHere::SetPlace(const QString& place) {
  Place = place;
  // A search that ran or runs keeps the caption that names what it searched.
  if (cmdSearch->isEnabled()) setWindowTitle(QStringLiteral("Been to ") + Place + QStringLiteral("? "));
}

// Selects the whole line under the caret, without its line end: the line that holds the
// character right after the caret, or the last line when the caret ends the text.
void formBeenHere::txtT_MouseDown() {
  QTextCursor cursor = txtT->textCursor();
  QTextBlock block = cursor.block();
  if (block.length() <= 1 && !block.next().isValid() && block.previous().isValid()) block = block.previous();
  if (block.text().isEmpty()) {
    // Zero stands for no line, which txtT_DblClick turns away; line numbers start at 1.
    SelLine = 0;
    return;
  }
  SelLine = block.blockNumber() + 1;
  cursor.setPosition(block.position());
  cursor.setPosition(block.position() + block.text().size(), QTextCursor::KeepAnchor);
  txtT->setTextCursor(cursor);
}

void formBeenHere::txtT_DblClick() {
  txtT_MouseDown();
  // A line that is no visit of the last search (the text stays editable) opens nothing.
  if (SelLine < 1 || SelLine > int(EventStart.size())) return;
  // Widens the visit to whole days: one from 3 March 22:10 to 4 March 01:05 gives 3 March 00:00 to
  // 5 March 00:00. Line n belongs to entry n - 1.
  const QDateTime start(EventStart[size_t(SelLine - 1)].date(), QTime(0, 0), Qt::UTC);
  const QDateTime end = QDateTime(EventEnd[size_t(SelLine - 1)].date(), QTime(0, 0), Qt::UTC).addDays(1);
  (ShowVisitRange ? ShowVisitRange : ApplyRangeToMainWindow)(start, end);
}

// Freezes the inputs, copies them into a query and queues the first slice. The search works on
// that copy alone, and the result box stays disabled until EndSearch.
void formBeenHere::CheckIfInZone() {
  for (QWidget* w : std::initializer_list<QWidget*>{cmdSearch, WhichEvents[0], WhichEvents[1], cbInterval[0],
                                                    cbInterval[1], DT[0], DT[1], MobileUnit, txtT})
    w->setEnabled(false);
  SetBack(txtT, kSearchingBack);

  BeenHereQuery query;
  query.dataFolder = Library::GetSpecialFolder(Library::kCommonAppData) + QStringLiteral("/wandorel/Data/");
  query.timeEnd = cbInterval[1]->isChecked() ? 0x7FFFFFFFu : PackedUtc(DT[1]->dateTime());
  // The walk ends at the first record not above timeStart, so one is subtracted to keep a record
  // at exactly the chosen time.
  query.timeStart = cbInterval[0]->isChecked() ? 0u : PackedUtc(DT[0]->dateTime()) - 1;
  const int chosen = MobileUnit->currentIndex();
  // With "All" chosen and 4 entries in the list, j runs 1, 2, 3; with entry 2 chosen it runs for 2
  // alone. A list holding only "All" gives no units. The ID is taken from the first 12 characters
  // of the caption.
  for (int j = chosen == 0 ? 1 : chosen; j <= (chosen == 0 ? MobileUnit->count() - 1 : chosen); ++j)
    query.units.push_back({j, MobileUnit->itemText(j).left(12)});
  query.mostRecentOnly = WhichEvents[0]->isChecked();
  query.byArea = ByArea;
  query.latMin = LatMin, query.latMax = LatMax, query.lonMin = LonMin, query.lonMax = LonMax;
  query.targetZoneId = TargetZoneID;
  query.zoneFile = Module1::ZoneFile;

  EventStart.clear();
  EventEnd.clear();
  search_ = std::make_shared<BeenHereSearch>(std::move(query), BeenHereTimeText);
  QPointer<formBeenHere> self(this);
  // The callback captures a QPointer instead of this, because the search can outlive the window
  // during a slice. Place needs no capture, being static.
  search_->onProgress = [self](const QString& caption) {
    if (!self) return;
    self->setWindowTitle(caption);
    self->lblGeoCode->setText(Place);
  };
  // The window as context object drops the queued call if the window is destroyed first.
  QTimer::singleShot(0, this, [this] { RunSearchSlice(); });
}

void formBeenHere::RunSearchSlice() {
  // The slice may show a message box, during which the window can be closed and destroyed: the
  // search stays alive until the slice returns and learns then that it is no longer wanted.
  const std::shared_ptr<BeenHereSearch> search = search_;
  if (!search) return;
  QPointer<formBeenHere> self(this);
  const bool more = search->RunSlice();
  // Once the window is gone no member may be touched, not even search_; only the local reference
  // is still valid.
  if (!self) return;
  QTextCursor end(txtT->document());
  end.movePosition(QTextCursor::End);
  // Visit lines end in CR LF; with the CR removed each makes one text block, which the match
  // between line number and visit relies on.
  end.insertText(search->TakeNewText().remove(QLatin1Char('\r')));
  if (more) {
    QTimer::singleShot(0, this, [this] { RunSearchSlice(); });
    return;
  }
  // The visits are copied only after the last slice, before EndSearch releases search_ and enables
  // the box for double-clicks.
  for (const BeenHereVisit& visit : search->Visits()) {
    EventStart.push_back(visit.start);
    EventEnd.push_back(visit.end);
  }
  EndSearch();
}

// Only the result box is enabled again; the search button and the inputs stay disabled, so this
// window runs one search. The cancel button keeps its handler, which closes the window, and just
// gets a fitting caption.
void formBeenHere::EndSearch() {
  search_.reset();
  setWindowTitle(QStringLiteral("Done Searching ") + Place);
  txtT->setEnabled(true);
  SetBack(txtT, Qt::white);
  cmdCancel->setText(QStringLiteral("Close Window"));
}

namespace Module1 {

// Both latitudes come first, then both longitudes; all four are doubles, so the compiler cannot
// catch a swap.
void ShowBeenHereArea(double LatMin, double LatMax, double LonMin, double LonMax) {
  OpenBeenHereForArea(LatMin, LatMax, LonMin, LonMax);
}

}  // namespace Module1
