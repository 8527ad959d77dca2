/*
 * Drives the main form's two date pickers, 0 for the start and 1 for the end of the range, through
 * their handlers, a key press and the calendar popup. SetPickerValue writes silently, so a test
 * calls DTP_Change itself where it wants such a write to count as an edit. A start moved past the
 * end pushes the end on and shows the reload button, at once or, with a calendar open, at its
 * close-up. Reloading copies the range into Module1.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "beeper.h"
#include "data/module1_data.h"
#include "display_fixture.h"

namespace {

// A day of December 2026 in UTC, so no daylight-saving shift can alter a compared time.
QDateTime Local(int d, int h, int mi, int s) { return QDateTime(QDate(2026, 12, d), QTime(h, mi, s), Qt::UTC); }

class DatePickersTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    SetBeepHook([] {});
    form_ = &MakeMainForm();
    form_->CreateDatePickers();
    // Records the target instead of moving the real pointer, so a test can check where it would
    // go.
    form_->MovePointer = [this](QPoint at) { pointer_.push_back(at); };
    form_->SetPickerValue(0, Local(14, 0, 0, 0));
    form_->SetPickerValue(1, Local(15, 0, 0, 0));
  }
  void TearDown() override {
    SetBeepHook(nullptr);
    DisplayFixture::TearDown();
    Module1::ResetData();
  }
  QDateTimeEdit& Picker(int i) { return *form_->DTP[static_cast<size_t>(i)]; }

  // Hides the base fixture's member of the same name; this one owns nothing.
  formMain* form_ = nullptr;
  std::vector<QPoint> pointer_;
};

TEST_F(DatePickersTest, CompactFormatsShowOnlyWhatTheTimeHas) {
  struct Case {
    QDateTime value;
    const char* text;
  };
  const Case cases[] = {{Local(14, 0, 0, 0), "Mon,Dec14"},
                        {Local(14, 15, 0, 0), "Mon,Dec14, 3 PM"},
                        {Local(14, 15, 30, 0), "Mon,Dec14, 3:30 PM"},
                        {Local(14, 15, 30, 15), "Mon,Dec14, 3:30:15 PM"},
                        {Local(14, 0, 0, 5), "Mon,Dec14, 12:00:05 AM"}};
  // The format shapes only the text, so the value must come back unchanged, seconds included.
  for (const Case& c : cases) {
    form_->SetPickerValue(0, c.value);
    form_->SetDTPFormat(0);
    EXPECT_EQ(Picker(0).text(), QString::fromLatin1(c.text));
    EXPECT_EQ(Picker(0).dateTime(), c.value);
  }
  form_->SetPickerValue(0, Local(14, 15, 0, 0));
  form_->DTP_GotFocus(0);
  EXPECT_EQ(Picker(0).text(), "Mon 12-14-26 03:00:00 PM");
  EXPECT_EQ(Module1::FocusBits, 1);
  form_->DTP_LostFocus(0);
  EXPECT_EQ(Module1::FocusBits, 0);
  EXPECT_EQ(Picker(0).text(), "Mon,Dec14, 3 PM");
  EXPECT_TRUE(form_->tmrDTP->isActive());

  // The design format shows no seconds, but the value keeps them.
  form_->SetPickerValue(1, Local(20, 15, 30, 15));
  EXPECT_EQ(Picker(1).dateTime(), Local(20, 15, 30, 15));
}

TEST_F(DatePickersTest, ProgramWritesAreSilentAndUserEditsMoveTheEnd) {
  form_->SetPickerValue(0, Local(16, 3, 0, 0));
  EXPECT_FALSE(Module1::DTPChanged);
  EXPECT_FALSE(form_->cmdOK_Reload->isVisibleTo(form_));

  // A key that steps the start's day is a user edit.
  form_->DTP_GotFocus(0);
  // Up steps the current section, so the day is selected first. The start goes from the 16th to
  // the 17th at 3:00, past the end on the 15th, and the end lands one day later, on the 18th.
  Picker(0).setCurrentSection(QDateTimeEdit::DaySection);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(&Picker(0), &up);
  EXPECT_TRUE(Module1::DTPChanged);
  EXPECT_EQ(Picker(0).dateTime(), Local(17, 3, 0, 0));
  EXPECT_EQ(Picker(1).dateTime(), Local(18, 3, 0, 0));
  EXPECT_TRUE(form_->cmdOK_Reload->isVisibleTo(form_));
  EXPECT_TRUE(pointer_.empty());

  // Changing the end never moves the start.
  form_->SetPickerValue(1, Local(25, 3, 0, 0));
  form_->DTP_Change(1);
  EXPECT_EQ(Picker(0).dateTime(), Local(17, 3, 0, 0));
}

TEST_F(DatePickersTest, CalendarChangesWaitForTheCloseUp) {
  // The popup showing and hiding are the drop-down and the close-up.
  QWidget* popup = Picker(0).calendarWidget()->window();
  popup->show();
  EXPECT_TRUE(Module1::CalendarOpen);
  popup->hide();
  EXPECT_FALSE(Module1::CalendarOpen);
  EXPECT_TRUE(pointer_.empty());
  EXPECT_FALSE(form_->cmdOK_Reload->isVisibleTo(form_));

  // Until the close-up the change is held back: the end stays on the 15th although the start is on
  // the 20th. The close-up then moves it to the 21st.
  form_->DTP_DropDown(0);
  form_->SetPickerValue(0, Local(20, 0, 0, 0));
  form_->DTP_Change(0);
  EXPECT_EQ(Picker(1).dateTime(), Local(15, 0, 0, 0));
  EXPECT_FALSE(form_->cmdOK_Reload->isVisibleTo(form_));
  form_->DTP_CloseUp(0);
  EXPECT_EQ(Picker(1).dateTime(), Local(21, 0, 0, 0));
  ASSERT_EQ(pointer_.size(), 1u);
  const QRect button = form_->cmdOK_Reload->geometry();
  EXPECT_EQ(pointer_[0], form_->frameGeometry().topLeft() +
                             QPoint(button.left() + button.width() / 2, button.top() + button.height() / 2));
  EXPECT_TRUE(form_->cmdOK_Reload->isVisibleTo(form_));
  EXPECT_FALSE(Module1::CalendarOpen);
}

TEST_F(DatePickersTest, ReloadAppliesTheRangeAndHidesAOneDayEnd) {
  // isVisible needs a shown form, unlike the isVisibleTo of the other tests.
  form_->show();
  // One second over a day keeps the end picker in view; exactly one day, set further down, hides
  // it.
  form_->SetPickerValue(1, Local(15, 0, 0, 1));
  form_->cmdok_Reload_Click();
  EXPECT_EQ(Module1::StartDate, Local(14, 0, 0, 0));
  EXPECT_EQ(Module1::EndDate, Local(15, 0, 0, 1));
  EXPECT_TRUE(Picker(1).isVisible());
  form_->SetPickerValue(1, Local(15, 0, 0, 0));
  form_->cmdok_Reload_Click();
  EXPECT_FALSE(Picker(1).isVisible());
  EXPECT_FALSE(form_->cmdOK_Reload->isVisible());
  form_->DTP_GotFocus(0);
  EXPECT_TRUE(Picker(1).isVisible());
  // Focus on the start brought the end picker back; the timer's handler, run by hand, hides it
  // again.
  form_->tmrDTP_Timer();
  EXPECT_FALSE(Picker(1).isVisible());
}

}  // namespace
