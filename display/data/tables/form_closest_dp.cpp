/*
 * Builds the window that lists data points and ties its rows to the map. The constructor makes one
 * hidden template row and fits its columns to the font; LLoad and FillRows then pass points to
 * AddRow, which copies the template's geometry, looks the point up in Module1's arrays and fills
 * in text and pictures. Mouse moves over the text boxes come through eventFilter to ShowRowPoint,
 * which frames the point and shades the row. The text and picture vectors share one index per row,
 * with the template at 0.
 */
#include "data/tables/form_closest_dp.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPixmap>
#include <algorithm>
#include <array>

#include "data/module1_data.h"
#include "data/packed_time.h"
#include "data/tables/module1_tables.h"
#include "data/tables/point_list_images.h"
#include "run_error.h"
#include "shell/default_instance.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/text_room.h"

namespace {

constexpr int kRowPixels = 14;
constexpr int kFirstRowTop = 32;
constexpr double kMphPerSpeedUnit = 0.345233535;
constexpr double kKphPerMph = 1.609344;
const QColor kShaded(0xEE, 0xEE, 0xEE), kPlain(Qt::white);

// Left, top, width, height in pixels of the templates and header labels.
struct Box {
  int left, top, width, height;
};

QLabel* MakeLabel(QWidget* parent, const QString& text, Box b, Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  // QLabel would otherwise guess the format and could render an address as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align);
  label->setGeometry(b.left, b.top, b.width, b.height);
  return label;
}

// Widens each column to its widest value in our font, moves a column that would then overlap
// the one before it (and the columns after it) to the right, and moves the header labels with
// their columns. Returns how far the last column moved.
int FitColumnsToValues(Box (&boxes)[5], const std::array<QLabel*, 5>& headers) {
  // Index, distance in pixels, unit place, local time, speed.
  static const char* const kWidest[5] = {"888888", "88.8", "888", "12/28/26 12:00:00 PM", "888.8"};
  QLineEdit probe;
  // The rows' boxes have no frame either, so the probe measures the same room.
  probe.setFrame(false);
  probe.setFont(headers[0]->font());
  int shift = 0, previousRight = 0;
  for (int c = 0; c < 5; ++c) {
    Box& box = boxes[c];
    box.left += shift;
    box.width = std::max(box.width, TextRoom::LineEditWidth(probe, QString::fromLatin1(kWidest[c])));
    if (box.left < previousRight) {
      // The shift adds up over the columns. Even at the given widths, column 0 ends at 8 + 25 = 33
      // while column 1 starts at 24, so column 1 and those after it move at least 9 pixels.
      shift += previousRight - box.left;
      box.left = previousRight;
    }
    previousRight = box.left + box.width;
    headers[size_t(c)]->move(headers[size_t(c)]->x() + shift, headers[size_t(c)]->y());
    TextRoom::FitWidth(*headers[size_t(c)]);
  }
  return shift;
}

DefaultInstance<formClosestDP>& Instance() {
  static DefaultInstance<formClosestDP> instance([] { return new formClosestDP(MainForm()); });
  return instance;
}

}  // namespace

formClosestDP& ClosestDP() { return Instance().Get(); }
formClosestDP* ClosestDPIfLoaded() { return Instance().IfLoaded(); }
void UnloadClosestDP() {
  // close() comes first so that closeEvent runs and hides the highlight bars before the instance
  // is unloaded.
  if (formClosestDP* w = Instance().IfLoaded()) w->close();
  Instance().Unload();
}

formClosestDP::formClosestDP(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("wandorel -- datapoints"));
  setAttribute(Qt::WA_DeleteOnClose);
  lblReverseGeoCode = MakeLabel(this, QStringLiteral("Reverse GeoCode Address"), {8, 4, 313, 17}, Qt::AlignCenter);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  lblIdx = MakeLabel(this, QStringLiteral("Index"), {-16, 24, 49, 17}, right);
  lblDst = MakeLabel(this, QStringLiteral("Distance"), {32, 24, 49, 17}, right);
  lblUnt = MakeLabel(this, QStringLiteral("Unit"), {80, 24, 33, 17}, right);
  lblTim = MakeLabel(this, QStringLiteral("Time"), {144, 24, 33, 17}, right);
  lblSpd = MakeLabel(this, QStringLiteral("Speed"), {240, 24, 33, 17}, right);
  // The templates (element 0): hidden, on the header's line.
  Box textBoxes[5] = {{8, 32, 25, 14}, {24, 32, 49, 14}, {72, 32, 33, 14}, {96, 32, 137, 14}, {224, 32, 49, 14}};
  // Must run before the templates are made, since the rows copy their geometry. Boxes and headers
  // have to be in the same order.
  const int shift = FitColumnsToValues(textBoxes, {lblIdx, lblDst, lblUnt, lblTim, lblSpd});
  auto columns = TextColumns();
  for (int c = 0; c < 5; ++c) {
    auto* edit = new QLineEdit(this);
    edit->setGeometry(textBoxes[c].left, textBoxes[c].top, textBoxes[c].width, textBoxes[c].height);
    edit->hide();
    columns[size_t(c)]->push_back(edit);
  }
  for (auto [images, left] : {std::pair{&imgDir, 280 + shift}, std::pair{&imgAPt, 304 + shift}}) {
    auto* image = new QLabel(this);
    image->setGeometry(left, 33, 12, 12);
    image->hide();
    images->push_back(image);
  }
  // Placeholders for the hidden template, so that element r belongs to row r as in the other
  // vectors.
  imgDirNumber.push_back(0);
  imgAPtNumber.push_back(0);
  setFixedWidth(330 + shift);
  lblReverseGeoCode->resize(lblReverseGeoCode->width() + shift, lblReverseGeoCode->height());
  SetClientHeightTwips(kFirstRowTop * 15 + 2 * kRowPixels * 15);
}

formClosestDP::~formClosestDP() = default;

void formClosestDP::SetClientHeightTwips(int twips) { setFixedHeight(twips / 15); }

// Form_Unload: the highlight box goes with the list.
void formClosestDP::closeEvent(QCloseEvent* event) {
  if (formMain* main = MainForm())
    for (QWidget* bar : {main->H1, main->H2, main->V1, main->V2})
      if (bar) bar->hide();
  QWidget::closeEvent(event);
}

void formClosestDP::ShowAddressOnly() {
  // The headings stay hidden for the life of this window; ShowNearbyDPs unloads the old window
  // through HideBox before it builds a new list.
  for (QLabel* label : {lblIdx, lblDst, lblUnt, lblTim, lblSpd}) label->hide();
  SetClientHeightTwips(705);
}

void formClosestDP::LLoad(const LongArray2D& List) {
  std::vector<PointListRow> rows;
  // The list needs rows 1 to 3, which hold index, distance and unit place; column 0 is skipped
  // below.
  if (List.RowLow() > 1 || List.RowHigh() < 3) return;
  for (int r = std::max(1, List.ColLow()); r <= List.ColHigh(); ++r) {
    // The filler that ends a short max-speed list names no unit.
    if (List.At(3, r) == 0) continue;
    rows.push_back({List.At(1, r), double(List.At(2, r)), List.At(3, r)});
  }
  FillRows(rows, true);
}

void formClosestDP::FillRows(const std::vector<PointListRow>& rows, bool speedInUnitOfMeasure) {
  for (const PointListRow& row : rows) AddRow(row, speedInUnitOfMeasure);
}

void formClosestDP::AddRow(const PointListRow& row, bool speedInUnitOfMeasure) {
  // Taken before anything is pushed, because RowCount follows txtIdx. Row 1 lies 14 pixels below
  // the template, at 32 + 14 = 46.
  const int r = RowCount() + 1;
  const int offset = r * kRowPixels;
  auto columns = TextColumns();
  for (auto* column : columns) {
    QLineEdit* tmpl = column->front();
    auto* edit = new QLineEdit(this);
    edit->setGeometry(tmpl->geometry().translated(0, offset));
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setCursor(Qt::ArrowCursor);
    // Without tracking, move events would arrive only while a mouse button is held down.
    edit->setMouseTracking(true);
    edit->installEventFilter(this);
    // A child added to a window already on screen stays hidden until it is shown; in an unshown
    // window this does not open the window.
    edit->show();
    column->push_back(edit);
  }
  for (auto* images : {&imgDir, &imgAPt}) {
    auto* image = new QLabel(this);
    image->setGeometry(images->front()->geometry().translated(0, offset));
    image->show();
    images->push_back(image);
  }
  txtIdx[size_t(r)]->setText(QString::number(row.index));
  txtDst[size_t(r)]->setText(QString::number(row.distance, 'f', 1));
  txtUnt[size_t(r)]->setText(QString::number(row.unitPlace));

  int32_t time = 0, word = 0;
  // Slot 0 stands for no unit. It, or an index outside the slot's points, leaves time and word at
  // 0, so the row reads speed 0.0 with picture 21.
  const int slot =
      row.unitPlace >= 0 && row.unitPlace < int(Module1::MUSlot.size()) ? Module1::MUSlot[size_t(row.unitPlace)] : 0;
  if (slot >= 1 && slot < int(Module1::DPs.size()) && row.index >= 1 &&
      row.index <= Module1::DPs[size_t(slot)].UBound()) {
    time = Module1::DPs[size_t(slot)][row.index].time;
    word = Module1::DPs[size_t(slot)][row.index].speedHeading;
  }
  try {
    QDateTime local;
    txtTim[size_t(r)]->setText(Module1::PackedToText(time, false, local));
  } catch (const RunError&) {
    // A point without a date shows no time.
  }
  // The low nine bits hold the speed: 100 gives 34.5 mph, or 55.6 kph once converted.
  double speed = (word & 511) * kMphPerSpeedUnit;
  if (speedInUnitOfMeasure && Module1::UOM != 0) speed *= kKphPerMph;
  const QString speedText = QString::number(speed, 'f', 1);
  txtSpd[size_t(r)]->setText(speedText);
  // Takes the speed as displayed, after conversion and rounding: 5 units show as 1.7 in mph and
  // get picture 21, but as 2.8 in kph and get an arrow.
  imgDirNumber.push_back(HeadingImageNumber(word, speedText.toDouble()));
  imgAPtNumber.push_back(ContactImageNumber(word));
  imgDir[size_t(r)]->setPixmap(QPixmap::fromImage(PointListImage(imgDirNumber.back())));
  imgAPt[size_t(r)]->setPixmap(QPixmap::fromImage(PointListImage(imgAPtNumber.back())));
  const QRect last = txtSpd[size_t(r)]->geometry();
  // Leaves 40 pixels below the last row: row 1 ends at 46 + 14 = 60, so the window becomes 100
  // pixels high.
  SetClientHeightTwips((last.top() + last.height() + 40) * 15);
}

// Finds the row by comparing pointers, from element 1 on because the template has no filter.
// Returning false lets the box still receive the move.
bool formClosestDP::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove)
    for (auto* column : TextColumns())
      for (size_t k = 1; k < column->size(); ++k)
        if ((*column)[k] == watched) {
          ShowRowPoint(int(k));
          return false;
        }
  return QWidget::eventFilter(watched, event);
}

void formClosestDP::ShowRowPoint(int Index) {
  // Flips before Index is checked, so a call with an Index out of range also uses up a turn.
  rowToggle_ = !rowToggle_;
  if (!rowToggle_) return;
  if (Index < 1 || Index > RowCount()) return;
  // The point is read back from the row's own text, so both columns must stay plain integers.
  const int place = txtUnt[size_t(Index)]->text().toInt();
  const int index = txtIdx[size_t(Index)]->text().toInt();
  // A unit place without a slot has no point to frame.
  if (place >= 1 && place < int(Module1::MUSlot.size()) && Module1::MUSlot[size_t(place)] >= 1)
    Module1::ShowBox(Module1::MUSlot[size_t(place)], index);
  HighlightRow(Index);
}

// Sets the colour of every row, so the row shaded before turns plain again; an Index that matches
// no row clears them all.
void formClosestDP::HighlightRow(int Index) {
  for (auto* column : TextColumns())
    for (size_t k = 0; k < column->size(); ++k) {
      QPalette palette = (*column)[k]->palette();
      palette.setColor(QPalette::Base, int(k) == Index ? kShaded : kPlain);
      (*column)[k]->setPalette(palette);
    }
}

void formMain::ShowClosestDP(const LongArray2D& table) {
  formClosestDP& window = ClosestDP();
  window.show();
  window.LLoad(table);
}
