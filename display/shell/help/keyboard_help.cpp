#include "shell/help/keyboard_help.h"

#include <QMouseEvent>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "shell/alerts/attached_state.h"
#include "shell/form_main.h"
#include "shell/help/key_help.h"
#include "shell/text_room.h"

namespace {

constexpr int kTwips = 15;
constexpr int kHelpTop = 1320, kHelpLeft = 120;
constexpr int kKeyboardWidth = 235;

QLabel* HelpButton(QWidget* parent, int left, const QString& caption, QObject* filter) {
  auto* button = new QWidget(parent);
  button->setObjectName(caption == "kbd" ? "pctHelp_1" : "pctHelp_2");
  button->setGeometry(left, 32, 25, 19);
  button->setAutoFillBackground(true);
  button->setBackgroundRole(QPalette::Base);
  button->setMouseTracking(true);
  button->installEventFilter(filter);
  auto* label = new QLabel(caption, button);
  label->setGeometry(0, 0, 22, 17);
  label->setAlignment(Qt::AlignCenter);
  // A caption wider than the design's label widens label and button from the left.
  label->setGeometry(0, 0, std::max(22, TextRoom::LabelWidth(*label)), 17);
  button->resize(std::max(25, label->width() + 3), 19);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);  // the moves reach the button
  return label;
}

// A fixed text box, at least the design's size and as large as its lines need without scroll
// bars.
QPlainTextEdit* Column(QWidget* panel, int left, int width, const QString& text) {
  auto* box = new QPlainTextEdit(panel);
  box->setPlainText(text);
  box->setReadOnly(true);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Sized to hold all of its text, it never needs to scroll.
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const QFontMetrics metrics(box->font());
  const int textWidth = TextRoom::WidestText(metrics, text.split(QStringLiteral("\r\n")));
  const int chrome = 2 * box->frameWidth() + 2 * int(std::ceil(box->document()->documentMargin()));
  constexpr int kCaret = 2, kExactFitScrolls = 1;  // a box exactly as high as its lines still scrolls
  const int lines = box->document()->blockCount();
  const int lineHeight = std::max(metrics.height(), metrics.lineSpacing());  // a line's leading may be negative
  box->setGeometry(left / kTwips, 0, std::max(width / kTwips, textWidth + chrome + kCaret),
                   std::max(4335 / kTwips, lines * lineHeight + chrome + kExactFitScrolls));
  return box;
}

}  // namespace

bool KeyboardHelpState::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // Buttons and panels answer only the pointer's moves: a click passed on would reach the
      // window, whose click opens the main menu. Only an accepted event stops there.
      if (watched != pctHelp_1 && watched != pctHelp_2 && watched != pctKeyboard && watched != pctKeyList) break;
      event->accept();
      return true;
    default:
      break;
  }
  if (event->type() == QEvent::MouseMove) {
    auto* form = qobject_cast<formMain*>(parent());
    if (form && watched == pctHelp_1) form->pctHelp_1_MouseMove();
    if (form && watched == pctHelp_2) form->pctHelp_2_MouseMove();
    for (size_t i = 0; form && i < lblKey.size(); ++i)
      if (watched == lblKey[i]) form->lblKey_MouseMove(static_cast<int>(i));
  }
  return false;
}

void formMain::CreateKeyboardHelp() {
  KeyboardHelpState& s = AttachedState<KeyboardHelpState>(*this);
  if (s.pctKeyboard) return;
  HelpButton(this, 176, "kbd", &s);
  HelpButton(this, 208, "tbl", &s);
  s.pctHelp_1 = findChild<QWidget*>("pctHelp_1");
  s.pctHelp_2 = findChild<QWidget*>("pctHelp_2");

  s.pctKeyboard = new QWidget(this);
  s.pctKeyboard->setAutoFillBackground(true);
  s.pctKeyboard->setBackgroundRole(QPalette::Base);
  s.pctKeyboard->resize(kKeyboardWidth, 177);
  s.pctKeyboard->hide();
  s.pctKeyboard->installEventFilter(&s);
  for (const auto& key : KeyboardPicture::KeyLabels()) {
    auto* label = new QLabel(key.caption, s.pctKeyboard);
    label->setGeometry(key.left / kTwips, key.top / kTwips, key.width / kTwips, 255 / kTwips);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(key.bold);
    label->setFont(font);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Window);  // not the panel's Base, which labels inherit
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, key.tinted ? QColor(255, 255, 192) : QColor(224, 224, 224));
    label->setPalette(palette);
    label->setMouseTracking(true);
    label->installEventFilter(&s);
    s.lblKey.push_back(label);
  }
  s.lblTable = new QLabel(s.pctKeyboard);
  s.lblTable->move(kHelpLeft / kTwips, kHelpTop / kTwips);
  s.lblTable->setWordWrap(false);
  s.lblTable->setText(QString());  // an empty help line until the pointer meets a key
  s.lblTable->adjustSize();

  s.pctKeyList = new QWidget(this);
  s.pctKeyList->setAutoFillBackground(true);
  s.pctKeyList->setBackgroundRole(QPalette::Base);
  s.pctKeyList->hide();
  s.pctKeyList->installEventFilter(&s);
  s.Text2 = Column(s.pctKeyList, 0, 975, KeyboardPicture::KeyColumn());
  // The function column keeps its gap after the key column, however wide that grew.
  constexpr int kColumnGapTwips = 1080 - 975;
  s.Text1 = Column(s.pctKeyList, std::max(1080, (s.Text2->geometry().right() + 1) * kTwips + kColumnGapTwips), 2775,
                   KeyboardPicture::FunctionColumn());
  s.pctKeyList->resize(std::max(259, s.Text1->geometry().right() + 1 + kColumnGapTwips / kTwips),
                       std::max(297, s.Text1->height() + (297 - 4335 / kTwips)));
}

namespace {

// Both panels open at the left edge just below the two buttons: at the top they would cover
// "kbd" and "tbl", and the other panel's button could not be reached while one is up.
void ShowPanel(const KeyboardHelpState& s, QWidget* panel) {
  if (!panel || panel->isVisible()) return;
  const int buttonsBottom = std::max(s.pctHelp_1->geometry().bottom(), s.pctHelp_2->geometry().bottom());
  panel->move(5, std::max(5, buttonsBottom + 2));
  panel->show();
  panel->raise();  // in front of the map page and the other controls
}

}  // namespace

void formMain::pctHelp_1_MouseMove() {
  const KeyboardHelpState& s = AttachedState<KeyboardHelpState>(*this);
  ShowPanel(s, s.pctKeyboard);
}

void formMain::pctHelp_2_MouseMove() {
  const KeyboardHelpState& s = AttachedState<KeyboardHelpState>(*this);
  ShowPanel(s, s.pctKeyList);
}

void formMain::lblKey_MouseMove(int Index) {
  KeyboardHelpState& s = AttachedState<KeyboardHelpState>(*this);
  if (Index < 0 || Index >= static_cast<int>(s.lblKey.size())) return;
  s.lblTable->setText(Module1::KeyHelp.Item(s.lblKey[static_cast<size_t>(Index)]->text()));
  s.lblTable->adjustSize();
  const int bottomTwips = kHelpTop + s.lblTable->height() * kTwips;
  // Wider than the picture only while a help line needs it, so no line is cut off.
  const int width = std::max(kKeyboardWidth, s.lblTable->geometry().right() + 1 + kHelpLeft / kTwips);
  s.pctKeyboard->resize(width, bottomTwips / kTwips + 10);
}

void formMain::HideHelpPanels() {
  KeyboardHelpState& s = AttachedState<KeyboardHelpState>(*this);
  if (s.pctKeyboard) s.pctKeyboard->hide();
  if (s.pctKeyList) s.pctKeyList->hide();
}

QWidget* formMain::HelpPanel(int Index) {
  KeyboardHelpState& s = AttachedState<KeyboardHelpState>(*this);
  return Index == 1 ? s.pctKeyboard : s.pctKeyList;
}
