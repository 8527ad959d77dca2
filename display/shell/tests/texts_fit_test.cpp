// Every text the display shows fits its box at the font in use: no label, button, check box,
// column header or text box of any window or panel is cut off or elided.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include "data/beenhere/form_been_here.h"
#include "data/module1_data.h"
#include "data/retry/form_retry_after_error.h"
#include "data/retry/retry_prompt.h"
#include "data/tables/form_closest_dp.h"
#include "data/tables/module1_tables.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "map/geometry/map_updating_window.h"
#include "map/module1_map.h"
#include "map/zones/form_zone_options.h"
#include "shell/alerts/form_persist.h"
#include "shell/editors/row_list_editor.h"
#include "widget_input_box.h"

namespace {

QString Shown(const QString& text) { return QString(text).remove(QLatin1Char('&')); }

// The size text takes in widget's font, every line counted.
QSize TextSize(const QWidget* widget, const QString& text) {
  return widget->fontMetrics().size(Qt::TextShowMnemonic, text);
}

// Why a label's text does not show whole, or an empty text.
QString LabelOverflow(const QLabel* label) {
  if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return {};
  const QRect room =
      label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  if (label->wordWrap()) {
    if (label->heightForWidth(label->width()) > label->height()) return QStringLiteral("wrapped text too high");
    return {};
  }
  const QSize text = TextSize(label, label->text());
  if (text.width() > room.width()) return QStringLiteral("%1 wide in %2").arg(text.width()).arg(room.width());
  // A line may lose the bottom of its descenders, never its glyphs' body.
  if (label->fontMetrics().ascent() * text.height() / label->fontMetrics().height() > room.height())
    return QStringLiteral("%1 high in %2").arg(text.height()).arg(room.height());
  // The parent clips what lies beside it.
  const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, room);
  const int left = label->mapTo(label->parentWidget(), drawn.topLeft()).x();
  if (left < 0 || left + drawn.width() > label->parentWidget()->width())
    return QStringLiteral("text at %1, %2 wide, beside its window's %3")
        .arg(left)
        .arg(drawn.width())
        .arg(label->parentWidget()->width());
  return {};
}

QString ButtonOverflow(const QAbstractButton* button) {
  if (button->text().isEmpty()) return {};
  QStyle* style = button->style();
  int room = button->width();
  if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
    const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
    room -=
        style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
        style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr,
                           button);
  } else {
    room -= 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
            style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
  }
  const int text = TextSize(button, button->text()).width();
  if (text > room) return QStringLiteral("%1 wide in %2").arg(text).arg(room);
  return {};
}

// A text box shows its text whole when the caret's places at its two edges are the text's two
// ends: a box too narrow cuts the end off or, with the caret at the end, the start.
QString LineEditOverflow(QLineEdit* edit) {
  if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) return {};
  const int middle = edit->height() / 2;
  const int first = edit->cursorPositionAt(QPoint(0, middle));
  const int last = edit->cursorPositionAt(QPoint(edit->width() - 1, middle));
  if (first != 0 || last != edit->text().size())
    return QStringLiteral("shows characters %1 to %2, %3 wide in %4")
        .arg(first)
        .arg(last)
        .arg(edit->fontMetrics().horizontalAdvance(edit->text()))
        .arg(edit->width());
  return {};
}

QString HeaderOverflow(const QHeaderView* header) {
  for (int i = 0; i < header->count(); ++i) {
    const QString text = header->model()->headerData(i, header->orientation()).toString();
    const int need = header->fontMetrics().horizontalAdvance(text) +
                     2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    if (!header->isSectionHidden(i) && need > header->sectionSize(i))
      return QStringLiteral("\"%1\" %2 wide in %3").arg(text).arg(need).arg(header->sectionSize(i));
  }
  return {};
}

// A fixed text shown in a box needs no scroll bar.
QString TextBoxOverflow(const QPlainTextEdit* box) {
  if (!box->isReadOnly() || box->toPlainText().isEmpty()) return {};
  if (box->horizontalScrollBar()->maximum() > 0)
    return QStringLiteral("%1 pixels wider than its box").arg(box->horizontalScrollBar()->maximum());
  if (box->verticalScrollBar()->maximum() > 0)
    return QStringLiteral("%1 lines more than its box holds").arg(box->verticalScrollBar()->maximum());
  return {};
}

// Every entry of a list shows whole when chosen: the list's text field holds the widest.
QString ComboOverflow(const QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.frame = combo->hasFrame();
  constexpr int kLabelInset = 2;
  const int room =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() -
      kLabelInset;
  for (int i = 0; i < combo->count(); ++i) {
    const int text = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
    if (text > room) return QStringLiteral("\"%1\" %2 wide in %3").arg(combo->itemText(i)).arg(text).arg(room);
  }
  return {};
}

QString Overflow(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return LabelOverflow(label);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return ButtonOverflow(button);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return LineEditOverflow(edit);
  if (auto* header = qobject_cast<QHeaderView*>(w)) return HeaderOverflow(header);
  if (auto* box = qobject_cast<QPlainTextEdit*>(w)) return TextBoxOverflow(box);
  if (auto* combo = qobject_cast<QComboBox*>(w)) return ComboOverflow(combo);
  return {};
}

QString Describe(QWidget* w) {
  QString text;
  if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) text = Shown(button->text());
  if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
  return QStringLiteral("%1 %2 \"%3\"").arg(w->metaObject()->className(), w->objectName(), text.left(60));
}

class TextsFitTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    Module1::ResetMap();
    savedMenus_ = UnitMenus();
  }
  void TearDown() override {
    RetryWindow().Unload();
    UnloadBeenHere();
    UnloadClosestDP();
    UnitMenus() = savedMenus_;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DisplayFixture::TearDown();
    Module1::ResetData();
  }

  // Checks every shown control of window, and its own window if it is a window.
  static void ExpectTextsFit(QWidget* window, const QString& name) {
    ASSERT_TRUE(window);
    QApplication::processEvents();
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(window)) continue;
      ++checked;
      const QString why = Overflow(w);
      EXPECT_TRUE(why.isEmpty()) << name.toStdString() << ": " << Describe(w).toStdString() << ": "
                                 << why.toStdString();
    }
    EXPECT_GT(checked, 0) << name.toStdString();
  }

  static void ExpectOnScreen(QWidget* window, const QString& name, QRect screen) {
    EXPECT_TRUE(screen.contains(QRect(QPoint(0, 0), window->frameSize())))
        << name.toStdString() << " is " << window->width() << " wide";
  }

  UnitMenuAccess savedMenus_;
};

TEST_F(TextsFitTest, MainWindowPanelsAndPickers) {
  formMain& form = StartMainForm();
  form.show();
  form.pctHelp_1_MouseMove();
  ExpectTextsFit(form.HelpPanel(1), "kbd panel");
  // The help line of every key, the seven lines of the digits among them.
  for (int key = 0; key < 58; ++key) {
    form.lblKey_MouseMove(key);
    ExpectTextsFit(form.HelpPanel(1), QStringLiteral("kbd panel, key %1").arg(key));
  }
  form.pctHelp_2_MouseMove();
  ExpectTextsFit(form.HelpPanel(2), "tbl panel");
  form.HideHelpPanels();
  // The pickers with the widest texts they show, in both of their formats.
  for (int i : {0, 1}) {
    form.SetPickerValue(i, QDateTime(QDate(2026, 12, 17), QTime(12, 0, 27), Qt::UTC));
    form.SetDTPFormat(i);
    ExpectTextsFit(&form, QStringLiteral("main window, compact picker %1").arg(i));
    form.DTP_GotFocus(i);
    ExpectTextsFit(&form, QStringLiteral("main window, picker %1 being edited").arg(i));
    form.DTP_LostFocus(i);
  }
}

TEST_F(TextsFitTest, TimelineScaleLabels) {
  formMain& form = StartMainForm();  // the program's own timeline frame
  ASSERT_TRUE(form.frameTimeLine);
  UnitMenus().entries = [] { return std::vector<UnitMenuEntry>{{"x000000000001", "", true}}; };
  UnitMenus().setFitToUnitItems = [](const QStringList&) {};
  form.show();
  struct Case {
    int width;
    QDateTime start, end;
  };
  const QDateTime day(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
  const Case cases[] = {{600, day, day.addDays(1)},    {1000, day, day.addDays(1)},
                        {600, day, day.addDays(7)},    {1000, day.addDays(-5), day.addDays(80)},
                        {800, day, day.addSecs(3600)}, {700, day.addDays(16), day.addDays(78)},
                        {1200, day, day.addDays(365)}, {640, day.addSecs(7 * 3600), day.addSecs(8 * 3600 + 60)}};
  for (const Case& c : cases) {
    Module1::StartDate = c.start;
    Module1::EndDate = c.end;
    form.resize(c.width, 400);
    form.EnumerateMUs();
    form.tmrRedraw_Timer();
    ExpectTextsFit(form.frameTimeLine, QStringLiteral("timeline %1 px, %2 to %3")
                                           .arg(c.width)
                                           .arg(c.start.toString(Qt::ISODate), c.end.toString(Qt::ISODate)));
  }
}

TEST_F(TextsFitTest, OwnedWindows) {
  formMain& form = StartMainForm();
  form.show();

  RetryWindow().Get().SetErrorText(QStringLiteral("Error 855712/10061-3: message"));
  RetryWindow().Get().show();
  ExpectTextsFit(&RetryWindow().Get(), "retry window");

  for (const char* mode : {"Add", "Mod"}) {
    Module1::ZoneDescription = QStringLiteral("Home");
    Module1::DaysMask = QStringLiteral("SMTWTFS");
    ZoneOptionsDialog().Prepare(QString::fromLatin1(mode));
    ZoneOptionsDialog().show();
    ExpectTextsFit(&ZoneOptionsDialog(), QStringLiteral("zone options, %1").arg(mode));
    // A start hour fills the end list with its hours of the next day.
    ZoneOptionsDialog().cHr1->setCurrentIndex(ZoneOptionsDialog().cHr1->count() - 1);
    ExpectTextsFit(&ZoneOptionsDialog(), QStringLiteral("zone options, %1, last start hour").arg(mode));
    ZoneOptionsDialog().hide();
  }

  formBeenHere::Place = QStringLiteral("Home");
  BeenHere().show();
  ExpectTextsFit(&BeenHere(), "Been Here?");

  formMapUpdating::Show(QStringLiteral("fit"));
  ExpectTextsFit(&formMapUpdating::Window(), "Map Updating");

  form.OpenMobileUnitEditor();
  form.OpenHotSpotsEditor();
  form.OpenSecureHotSpotsEditor(QStringLiteral("Secure Wi-Fi HotSpots"));
  const QList<RowListEditor*> editors = form.findChildren<RowListEditor*>();
  ASSERT_EQ(editors.size(), 3);
  for (RowListEditor* editor : editors) {
    editor->cmdAddRow->click();  // a new row shows its column's placeholder
    ExpectTextsFit(editor, editor->windowTitle());
  }
}

TEST_F(TextsFitTest, PointTablesWithTheWidestValues) {
  formMain& form = StartMainForm();  // the map browser made as the program makes it
  ASSERT_TRUE(form.WB);
  form.resize(1000, 700);
  form.show();
  QApplication::processEvents();
  ASSERT_GT(form.WB->width(), 800);
  Module1::UnitsPerPixel = 1024;
  const int32_t c = 1 << 29;
  // Ten units, the last with a point far into its day (index 86400).
  Module1::MUCount = 10;
  Module1::DPs.assign(1, DataPointArray());
  Module1::MUMenuIndex.assign(1, 0);
  Module1::MUSlot.assign(1, 0);
  const int32_t lateAfternoon = 1797079497 + 22 * 3600;
  for (int s = 1; s <= 10; ++s) {
    std::vector<DataPoint> points(s == 10 ? 86400 : 1, DataPoint{lateAfternoon, 0, 0, 0});
    points.back() = DataPoint{lateAfternoon, c + 1024 * 49, c, int32_t(0xF0FF)};
    Module1::DPs.emplace_back(points);
    Module1::MUMenuIndex.push_back(s);
    Module1::MUSlot.push_back(s);
  }
  Module1::ShowNearbyDPs(c, c);
  formClosestDP* window = ClosestDPIfLoaded();
  ASSERT_TRUE(window);
  ASSERT_GT(window->RowCount(), 0);
  ExpectTextsFit(window, "nearby points");
}

// The program's own input box: the real dialog, checked while it waits for an answer.
TEST_F(TextsFitTest, PortPromptWrapsOnScreen) {
  formMain& form = StartMainForm();
  SetInputBoxSink(std::make_shared<WidgetInputBoxSink>());
  bool seen = false;
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    seen = true;
    ExpectTextsFit(box, box->windowTitle());
    ExpectOnScreen(box, box->windowTitle(), box->screen()->availableGeometry());
    box->reject();
  });
  form.mnuOptionsPortBase_Click();
  EXPECT_TRUE(seen);
}

// The about window and the start-up check list (one window) and the persistent alert's window,
// each opened by the program.
TEST_F(TextsFitTest, AboutCheckListAndAlertWindows) {
  formMain& form = StartMainForm();
  form.show();
  ASSERT_TRUE(formSplashInstance().IsLoaded());
  ASSERT_TRUE(Splash().isVisible()) << "the check list stays up until the page is ready";
  ExpectTextsFit(&Splash(), "start-up check list");
  for (int n = 1; n <= 17; ++n) form.PageStartupStep(n);
  ExpectTextsFit(&Splash(), "start-up check list, all ticked");
  form.PageStartupStep(99);
  EXPECT_FALSE(Splash().isVisible());

  Services().showModal = [](QWidget& window) { window.show(); };
  form.mnuHelpAbout_Click();
  ASSERT_TRUE(Splash().isVisible());
  ExpectTextsFit(&Splash(), "about window");
  Splash().cmdOK_Click();

  form.mnuOptionsAlertEnabledArray_Click(2);  // persistent
  form.Alert();
  formPersist* alert = form.findChild<formPersist*>();
  ASSERT_TRUE(alert);
  ASSERT_TRUE(alert->isVisible());
  ExpectTextsFit(alert, "alert window");
  alert->close();
}

}  // namespace
