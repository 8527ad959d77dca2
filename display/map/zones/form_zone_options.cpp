/*
 * Builds the zone options dialog, fills it for a new or an existing zone, and reports which button
 * closed it. Execute runs Prepare, blocks in exec and returns result_, which cmdCmd_Click sets.
 * Typing and ticking go through the change handlers straight into Module1::ZoneDescription and
 * Module1::DaysMask, and Cancel does not put them back. The same handlers call UpdateButtons,
 * which decides whether the shape button can be pressed. The hour lists depend on each other:
 * cHr1_Click refills cHr2 from the chosen start, so a start must be set before an end.
 */
#include "map/zones/form_zone_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValidator>

#include "map/zones/module1_zones.h"
#include "message_sink.h"
#include "shell/default_instance.h"
#include "shell/form_main.h"
#include "shell/text_room.h"

namespace {

constexpr int kTwipsPerPixel = 15;
const QColor kPlaceholderColour(0, 192, 192);  // &H00C0C000
const char kPlaceholder[] = "Enter Zone Description Here";
const char kDayLetters[] = "SMTWTFS";

// Design units to pixels by whole division: the window's 4575 by 3720 becomes 305 by 248.
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

// The zone file holds one byte a character and no escape: no quote, no control character,
// nothing outside Latin-1, typed or pasted.
class DescriptionValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Invalid makes the line edit refuse the typed or pasted change. An empty text passes here;
  // UpdateButtons is what keeps the shape button off for it.
  State validate(QString& input, int&) const override {
    for (const QChar c : input)
      if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() > 0xFF) return Invalid;
    return Acceptable;
  }
};

// Hours 0 and 12 both show as 12: 0 gives "12 AM", 13 gives the pad and "1 PM". The pad goes
// before one-digit hours only.
QString HourText(int hour, const char* pad) {  // hour of the day 0..23
  const int h12 = hour % 12 == 0 ? 12 : hour % 12;
  const QString digits = h12 < 10 ? QLatin1String(pad) + QString::number(h12) : QString::number(h12);
  return digits + (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

// The 48 end-hour texts: the day's hours, then the same hours of the next day.
QStringList HourName() {
  QStringList names;
  for (int hour = 0; hour < 24; ++hour) names << HourText(hour, " ");
  for (int hour = 0; hour < 24; ++hour) names << HourText(hour, " ") + QStringLiteral(" Next Day");
  return names;
}

QStringList MinuteTexts() {
  QStringList texts;
  // Twelve texts, ":00" to ":55", so a minute's place in the list is the minute divided by 5.
  for (int m = 0; m < 60; m += 5) texts << QStringLiteral(":%1").arg(m, 2, 10, QLatin1Char('0'));
  return texts;
}

// Selects without signalling, so cHr1_Click does not run by itself; a caller that needs its
// effects must call it.
void Select(QComboBox* list, int index) {
  const QSignalBlocker block(list);
  list->setCurrentIndex(index);
}

// hh and mm of a stored time when it is four digits with hours in [minHour, maxHour] and minutes
// a multiple of 5 below 60.
bool ParseHHMM(const QString& text, int minHour, int maxHour, int* hh, int* mm) {
  if (text.size() != 4) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  *hh = text.left(2).toInt();
  *mm = text.mid(2).toInt();
  // hh and mm are already written when this test fails, so they count only after a true result.
  // "0815" gives 8 and 15; "0807" fails on the step of 5.
  return *hh >= minHour && *hh <= maxHour && *mm < 60 && *mm % 5 == 0;
}

}  // namespace

formZoneOptions::formZoneOptions(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setWindowTitle(QStringLiteral("Zone Description and Options"));
  setFixedSize(4575 / kTwipsPerPixel, 3720 / kTwipsPerPixel);

  auto* label1 = new QLabel(QStringLiteral("Description"), this);
  label1->setGeometry(Twips(360, 240, 3855, 255));
  label1->setAlignment(Qt::AlignCenter);
  txtDescription = new QLineEdit(this);
  txtDescription->setGeometry(Twips(360, 480, 3855, 285));
  txtDescription->setValidator(new DescriptionValidator(txtDescription));
  txtDescription->installEventFilter(this);
  // From here a text change reaches UpdateButtons, which uses all seven day boxes and cmdCmd[1];
  // no text may be set before those exist.
  connect(txtDescription, &QLineEdit::textChanged, this, [this] { txtDescription_Change(); });

  // The day boxes and time lists are children of the window, not of this frame. Made first, the
  // frame lies beneath them, and all positions are the window's own.
  auto* frame1 = new QGroupBox(this);
  frame1->setGeometry(Twips(120, 840, 4335, 1575));
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int i = 1; i <= 7; ++i) {
    auto* day = new QLabel(QLatin1String(kDays[i - 1]), this);
    day->setGeometry(Twips(600 + 480 * (i - 1), 960, 375, 255));
    day->setAlignment(Qt::AlignCenter);
    TextRoom::FitWidth(*day);
    cbDayOfWeek[i] = new QCheckBox(this);
    cbDayOfWeek[i]->setGeometry(Twips(720 + 480 * (i - 1), 1200, 255, 255));
    connect(cbDayOfWeek[i], &QCheckBox::toggled, this, [this, i] { cbDayOfWeek_Click(i); });
  }

  auto* label2 = new QLabel(QStringLiteral("On Or After"), this);
  label2->setGeometry(Twips(360, 1740, 855, 255));
  label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TextRoom::FitWidth(*label2);
  cHr1 = new QComboBox(this);
  cHr1->setGeometry(Twips(1320, 1680, 1695, 315));
  cHr1->addItem(QStringLiteral("Any Time"));
  for (int hour = 0; hour < 24; ++hour) cHr1->addItem(HourText(hour, "  "));
  // Connected after the filling, because the first item added changes the current index and
  // cHr1_Click would then use lists not yet made.
  connect(cHr1, &QComboBox::currentIndexChanged, this, [this] { cHr1_Click(); });
  cMin1 = new QComboBox(this);
  cMin1->setGeometry(Twips(3000, 1680, 855, 315));
  cMin1->addItems(MinuteTexts());
  auto* label3 = new QLabel(QStringLiteral("And Before"), this);
  label3->setGeometry(Twips(360, 2100, 855, 255));
  label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TextRoom::FitWidth(*label3);
  cHr2 = new QComboBox(this);
  cHr2->setGeometry(Twips(1320, 2040, 1695, 315));
  cMin2 = new QComboBox(this);
  cMin2->setGeometry(Twips(3000, 2040, 855, 315));
  cMin2->addItems(MinuteTexts());
  for (QComboBox* list : {cMin1, cHr2, cMin2}) list->setEnabled(false);
  FitHourLists(frame1);

  cmdCmd[1] = new QPushButton(QStringLiteral("Edit Shape"), this);
  cmdCmd[1]->setGeometry(Twips(720, 2760, 855, 615));
  cmdCmd[0] = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCmd[0]->setGeometry(Twips(2880, 2760, 975, 615));
  for (int index : {0, 1}) {
    cmdCmd[index]->setAutoDefault(false);  // Enter presses no button
    cmdCmd[index]->setDefault(false);
    connect(cmdCmd[index], &QPushButton::clicked, this, [this, index] { cmdCmd_Click(index); });
  }
  cmdCmd[1]->setEnabled(false);
  // Room for the wider of its two captions.
  for (const char* caption : {"Add Shape", "Edit Shape"}) {
    cmdCmd[1]->setText(QString::fromLatin1(caption));
    TextRoom::FitWidth(*cmdCmd[1]);
  }
  cmdCmd[1]->setText(QStringLiteral("Edit Shape"));

  setTabOrder(txtDescription, cmdCmd[1]);
  setTabOrder(cmdCmd[1], cmdCmd[0]);
  setTabOrder(cmdCmd[0], cbDayOfWeek[1]);
  for (int i = 1; i < 7; ++i) setTabOrder(cbDayOfWeek[i], cbDayOfWeek[i + 1]);
  setTabOrder(cbDayOfWeek[7], cHr1);
  setTabOrder(cHr1, cMin1);
  setTabOrder(cMin1, cHr2);
  setTabOrder(cHr2, cMin2);
}

// The hour lists get room for their longest hour ("12 AM Next Day"); the minute lists, the frame
// and the window move aside by what they grew.
void formZoneOptions::FitHourLists(QWidget* frame) {
  const QStringList texts = HourName() << cHr1->itemText(0);
  // Both hour lists start at the same width, so the growth measured on cHr2 serves for both.
  const int growth = TextRoom::ComboWidth(*cHr2, texts) - cHr2->width();
  if (growth <= 0) return;
  for (QComboBox* list : {cHr1, cHr2}) list->resize(list->width() + growth, list->height());
  for (QComboBox* list : {cMin1, cMin2}) list->move(list->x() + growth, list->y());
  // right() is the last pixel inside, hence the + 1; the 8 is the gap kept to the frame's edge.
  // The design leaves 31 pixels to spare, so a growth of 40 widens the frame and the window by 9.
  const int overhang = cMin1->geometry().right() + 1 + 8 - frame->geometry().right();
  if (overhang <= 0) return;
  frame->resize(frame->width() + overhang, frame->height());
  setFixedSize(width() + overhang, height());
}

void formZoneOptions::Prepare(const QString& Mode) {
  // Closing the window without a button leaves this empty, so the answer of an earlier opening
  // must not remain.
  result_.clear();
  Module1::ZoneAction = Mode;
  if (Mode == QLatin1String("Add")) {
    txtDescription->setText(QLatin1String(kPlaceholder));
    SetDescriptionColour(false);
    // Must follow setText, whose change signal sets this flag to true.
    descriptionEdited_ = false;
    for (int i = 1; i <= 7; ++i) cbDayOfWeek[i]->setChecked(true);
    cmdCmd[1]->setText(QStringLiteral("Add Shape"));
    ClearTimes();
  } else if (Mode == QLatin1String("Mod")) {
    txtDescription->setText(Module1::ZoneCmd ? Module1::ZoneCmd->description : Module1::ZoneDescription);
    SetDescriptionColour(true);
    descriptionEdited_ = true;
    // A copy, because each box that changes below runs cbDayOfWeek_Click, which rewrites DaysMask
    // from boxes only partly set. Only "-" clears a box, so a mask that is too short ticks the
    // remaining days.
    const QString mask = Module1::DaysMask;
    for (int i = 1; i <= 7; ++i) cbDayOfWeek[i]->setChecked(mask.mid(i - 1, 1) != QLatin1String("-"));
    cmdCmd[1]->setText(QStringLiteral("Edit Shape"));
    SetTimesFromZone();
  } else {
    ShowMessage(QStringLiteral("Internal Error 6714"), windowTitle());
  }
  // The kept dialog's boxes may already hold these values, and setting a box to its own value
  // signals nothing: the shared description and day mask are taken from the boxes here.
  Module1::ZoneDescription = txtDescription->text();
  // The argument is not used; the call rebuilds the whole mask and updates the shape button.
  cbDayOfWeek_Click(0);
  txtDescription->selectAll();
}

QString formZoneOptions::Execute(const QString& Mode) {
  Prepare(Mode);
  exec();
  return result_;
}

// Times that are not four digits in range (or a start hour "00") open as "Any Time".
void formZoneOptions::SetTimesFromZone() {
  int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
  if (!ParseHHMM(Module1::StartHHMM, 1, 24, &startHour, &startMinute) ||
      !ParseHHMM(Module1::EndHHMM, 0, 23, &endHour, &endMinute)) {
    ClearTimes();
    return;
  }
  Select(cHr1, startHour);
  // Select was silent, so the end list is filled by hand, before a place in it is chosen.
  cHr1_Click();
  Select(cHr2, endHour);
  Select(cMin1, startMinute / 5);
  Select(cMin2, endMinute / 5);
  for (QComboBox* list : {cHr1, cMin1, cHr2, cMin2}) list->setEnabled(true);
}

// With the signals blocked, cHr1_Click does not switch the dependent lists off, so that is done
// here.
void formZoneOptions::ClearTimes() {
  for (QComboBox* list : {cHr1, cMin1, cHr2, cMin2}) Select(list, -1);
  cHr1->setEnabled(true);
  for (QComboBox* list : {cMin1, cHr2, cMin2}) list->setEnabled(false);
}

void formZoneOptions::cmdCmd_Click(int Index) {
  // The answer is "Edit Shape" even while the button reads "Add Shape". Both buttons finish with
  // Accepted, so only result_ tells them apart.
  result_ = Index == 0 ? QStringLiteral("Cancel") : QStringLiteral("Edit Shape");
  hide();
  done(QDialog::Accepted);
}

void formZoneOptions::cbDayOfWeek_Click(int) {
  QString mask;
  // The place in the mask names the day, since S and T each occur twice: Monday to Friday gives
  // "-MTWTF-".
  for (int i = 1; i <= 7; ++i) mask += cbDayOfWeek[i]->isChecked() ? QLatin1Char(kDayLetters[i - 1]) : QLatin1Char('-');
  Module1::DaysMask = mask;
  UpdateButtons();
}

void formZoneOptions::cHr1_Click() {
  const int start = cHr1->currentIndex();
  // Covers "Any Time" at 0 and no selection at -1.
  if (start <= 0) {
    for (QComboBox* list : {cMin1, cHr2, cMin2}) {
      Select(list, -1);
      list->setEnabled(false);
    }
    return;
  }
  cMin1->setEnabled(true);
  // The end keeps its place in the list, not its text, so a later start moves the end by the same
  // number of hours.
  const int endPlace = cHr2->currentIndex();
  {
    const QSignalBlocker block(cHr2);
    cHr2->clear();
    // Twenty-four hours from the start on: 9 AM is item 10, so the list runs from "9 AM" to "8 AM
    // Next Day".
    cHr2->addItems(HourName().mid(start - 1, 24));
    cHr2->setCurrentIndex(endPlace);
  }
  // Lists left without a selection, as after "Any Time", take their first entry; earlier choices
  // stay.
  for (QComboBox* list : {cMin1, cHr2, cMin2})
    if (list->currentIndex() < 0) Select(list, 0);
  cHr2->setEnabled(true);
  cMin2->setEnabled(true);
}

void formZoneOptions::txtDescription_Change() {
  Module1::ZoneDescription = txtDescription->text();
  UpdateButtons();
  descriptionEdited_ = true;
}

void formZoneOptions::txtDescription_Click() {
  // Until the text has changed, a click selects the whole placeholder again, so that typing
  // replaces it.
  if (!descriptionEdited_) txtDescription->selectAll();
}

void formZoneOptions::txtDescription_KeyPress() { SetDescriptionColour(true); }

void formZoneOptions::UpdateButtons() {
  bool anyDay = false;
  for (int i = 1; i <= 7; ++i) anyDay = anyDay || cbDayOfWeek[i]->isChecked();
  // descriptionBlack_ is false while the placeholder stands untouched, which keeps its text from
  // being used as a description.
  cmdCmd[1]->setEnabled(anyDay && !txtDescription->text().isEmpty() && descriptionBlack_);
}

void formZoneOptions::SetDescriptionColour(bool black) {
  // The flag and the text colour change together here; UpdateButtons reads the flag, and this
  // method does not call it.
  descriptionBlack_ = black;
  QPalette palette = txtDescription->palette();
  palette.setColor(QPalette::Text, black ? QColor(Qt::black) : kPlaceholderColour);
  txtDescription->setPalette(palette);
}

bool formZoneOptions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtDescription) {
    // The filter runs before the line edit handles the key, so the text is already black when the
    // resulting change calls UpdateButtons. Keys without text, such as the arrows, leave the
    // placeholder as it is.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty())
      txtDescription_KeyPress();
    // Waits for the release because the press places the cursor and drops the selection.
    if (event->type() == QEvent::MouseButtonRelease) {
      const bool handled = QDialog::eventFilter(watched, event);
      txtDescription_Click();
      return handled;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The kept dialog would give the focus back to whatever last had it (a day box, a button): every
// opening starts in the description, its text selected for typing over.
void formZoneOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  txtDescription->setFocus(Qt::OtherFocusReason);
  txtDescription->selectAll();
}

formZoneOptions& ZoneOptionsDialog() {
  // Owned by the main window, which deletes it; the instance itself lives for the whole run.
  static auto* dialog = new DefaultInstance<formZoneOptions>([] { return new formZoneOptions(MainForm()); });
  return dialog->Get();
}
