// The two date pickers of the displayed range, the Reload button and the timer that hides the
// end picker when the range is exactly one day.
//
// The pickers hold naive local wall-clock values (Qt::UTC), so every local time exists. The
// display formats use English names and Qt's "AP" for the original's "tt", which Qt would
// read as a time zone.
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <algorithm>

#include "data/module1_data.h"
#include "data/pickers/picker_events.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/text_room.h"

namespace {

constexpr int kTwips = 15;

// The range the pickers take: the request's UTC dates stay inside what the server reads.
const QDateTime kFirstPickerValue(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
const QDateTime kLastPickerValue(QDate(2031, 12, 30), QTime(23, 59, 59), Qt::UTC);

QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

QString QtFormat(QString format) { return format.replace(QLatin1String("tt"), QLatin1String("AP")); }

// A format change under a blocker that keeps the value to the second.
void SetFormat(QDateTimeEdit* picker, const QString& format) {
  const QSignalBlocker blocker(picker);
  const QDateTime value = picker->dateTime();
  picker->setDisplayFormat(QtFormat(format));
  picker->setDateTime(value);
}

// Wide enough for the widest text of either format: every weekday and month at a two-digit
// day and 12:00:00 PM. The frame and the arrow come from the style, as a combo box's do.
int PickerWidth(QDateTimeEdit* picker, int designWidth) {
  int textWidth = 0;
  for (int month = 1; month <= 12; ++month)
    for (int day = 22; day <= 28; ++day)
      for (const char* format : {"ddd,MMMd, h:mm:ss tt", "ddd MM-dd-yy hh:mm:ss tt"}) {
        const QDateTime value(QDate(2026, month, day), QTime(12, 0, 0), Qt::UTC);
        const QString text = picker->locale().toString(value, QtFormat(QString::fromLatin1(format)));
        textWidth = std::max(textWidth, picker->fontMetrics().horizontalAdvance(text));
      }
  QStyleOptionComboBox option;
  option.initFrom(picker);
  option.editable = true;
  option.frame = true;
  constexpr int kCaretAndMargins = 2 + 2 * 1 + 1;
  const QSize needed = picker->style()->sizeFromContents(
      QStyle::CT_ComboBox, &option, QSize(textWidth + kCaretAndMargins, picker->fontMetrics().height()), picker);
  return std::max(designWidth, needed.width());
}

bool OneDayApart(const QDateTimeEdit* start, const QDateTimeEdit* end) {
  return start->dateTime().addDays(1) == end->dateTime();
}

}  // namespace

void formMain::CreateDatePickers() {
  if (DTP[0]) return;
  const char* tips[] = {"Start Date/Time", "End Date/Time"};
  for (int index = 0; index < 2; ++index) {
    auto* picker = new QDateTimeEdit(this);
    picker->setObjectName(QStringLiteral("DTP%1").arg(index));
    picker->setTimeSpec(Qt::UTC);
    picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    picker->setCalendarPopup(true);
    picker->setDateTimeRange(kFirstPickerValue, kLastPickerValue);
    picker->setGeometry(Twips(1080, index == 0 ? 840 : 1200, 2415, 285));
    picker->setToolTip(QString::fromLatin1(tips[index]));
    picker->setDisplayFormat(QtFormat(QStringLiteral("ddd,MMM d h tt")));
    picker->resize(PickerWidth(picker, picker->width()), picker->height());
    picker->calendarWidget()->setLocale(picker->locale());
    DTP[static_cast<size_t>(index)] = picker;
    connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this, index] { DTP_Change(index); });
    new PickerEvents(picker, {[this, index] { DTP_GotFocus(index); }, [this, index] { DTP_LostFocus(index); },
                              [this, index] { DTP_DropDown(index); }, [this, index] { DTP_CloseUp(index); }});
  }
  cmdOK_Reload = new QPushButton(QStringLiteral("Reload"), this);
  cmdOK_Reload->setGeometry(Twips(3510, 870, 735, 615));
  // Beside the pickers, however wide they grew.
  constexpr int kGapTwips = 3510 - (1080 + 2415);
  cmdOK_Reload->move(std::max(cmdOK_Reload->x(), DTP[0]->geometry().right() + 1 + kGapTwips / kTwips),
                     cmdOK_Reload->y());
  TextRoom::FitWidth(*cmdOK_Reload);
  cmdOK_Reload->setToolTip(QStringLiteral("Apply the Changes Made to Start/End Times"));
  cmdOK_Reload->hide();
  connect(cmdOK_Reload, &QPushButton::clicked, this, [this] { cmdok_Reload_Click(); });
  tmrDTP = new QTimer(this);
  tmrDTP->setInterval(5000);
  tmrDTP->setSingleShot(true);
  connect(tmrDTP, &QTimer::timeout, this, [this] { tmrDTP_Timer(); });
  if (!MovePointer) MovePointer = [](QPoint at) { QCursor::setPos(at); };
}

void formMain::SetPickerValue(int Index, const QDateTime& Value) {
  QDateTimeEdit* picker = DTP.at(static_cast<size_t>(Index));
  const QSignalBlocker blocker(picker);
  picker->setDateTime(QDateTime(Value.date(), Value.time(), Qt::UTC));
}

void formMain::SetDTPFormat(int Index) {
  QDateTimeEdit* picker = DTP.at(static_cast<size_t>(Index));
  const QTime t = picker->dateTime().time();
  const bool h = t.hour() != 0 || t.minute() != 0 || t.second() != 0;
  const bool m = t.minute() != 0 || t.second() != 0;
  const bool s = t.second() != 0;
  QString format = QStringLiteral("ddd,MMMd");
  if (h) format += QStringLiteral(", h");
  if (m) format += QStringLiteral(":mm");
  if (s) format += QStringLiteral(":ss");
  if (h) format += QStringLiteral(" tt");
  SetFormat(picker, format);
}

void formMain::DTP_GotFocus(int Index) {
  Module1::FocusBits = static_cast<int16_t>(Module1::FocusBits | (1 << Index));
  SetFormat(DTP[static_cast<size_t>(Index)], QStringLiteral("ddd MM-dd-yy hh:mm:ss tt"));
  DTP[1]->setVisible(true);
  Module1::CurrentDTP = Index;
  tmrDTP->stop();
}

void formMain::DTP_LostFocus(int Index) {
  Module1::FocusBits = static_cast<int16_t>(Module1::FocusBits & ~(1 << Index));
  Module1::CalendarOpen = false;
  SetDTPFormat(Index);
  tmrDTP->start();
  FocusGetter_LostFocus();
}

void formMain::DTP_DropDown(int) {
  Module1::CalendarOpen = true;
  Module1::DTPChanged = false;
}

void formMain::DTP_Change(int Index) {
  Module1::DTPChanged = true;
  if (Module1::CalendarOpen) return;
  cmdOK_Reload->setVisible(true);
  if (Index == 0) {
    SetPickerValue(1, DTP[0]->dateTime().addDays(1));
    SetDTPFormat(1);
  }
}

void formMain::DTP_CloseUp(int Index) {
  const bool changed = Module1::DTPChanged;
  Module1::CalendarOpen = false;
  if (changed) {
    cmdOK_Reload->setVisible(true);
    const QRect button = cmdOK_Reload->geometry();
    // The window has no border: its client area starts at its frame's corner.
    MovePointer(QPoint(frameGeometry().left() + button.left() + button.width() / 2,
                       frameGeometry().top() + button.top() + button.height() / 2));
    if (Index == 0) {
      SetPickerValue(1, DTP[0]->dateTime().addDays(1));
      SetDTPFormat(1);
    }
  }
  // Leaving the picker runs its DTP_LostFocus.
  if (QWidget* getter = findChild<QWidget*>(QStringLiteral("FocusGetter")))
    getter->setFocus(Qt::OtherFocusReason);
  else
    DTP[static_cast<size_t>(Index)]->clearFocus();
}

void formMain::cmdok_Reload_Click() {
  Module1::StartDate = DTP[0]->dateTime();
  Module1::EndDate = DTP[1]->dateTime();
  QCoreApplication::processEvents();
  MapReload();
  cmdOK_Reload->hide();
  if (OneDayApart(DTP[0], DTP[1])) DTP[1]->hide();
}

void formMain::tmrDTP_Timer() {
  tmrDTP->stop();
  if (OneDayApart(DTP[0], DTP[1])) DTP[1]->hide();
}
