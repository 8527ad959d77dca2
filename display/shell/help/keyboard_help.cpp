#include "shell/help/keyboard_help.h"

#include <QMouseEvent>

#include "shell/alerts/attached_state.h"
#include "shell/form_main.h"
#include "shell/help/key_help.h"

namespace {

constexpr int kTwips = 15;
constexpr int kHelpTop = 1320, kHelpLeft = 120;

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
  label->setAttribute(Qt::WA_TransparentForMouseEvents);  // the moves reach the button
  return label;
}

QPlainTextEdit* Column(QWidget* panel, int left, int width, const QString& text) {
  auto* box = new QPlainTextEdit(panel);
  box->setGeometry(left / kTwips, 0, width / kTwips, 4335 / kTwips);
  box->setPlainText(text);
  box->setReadOnly(true);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  return box;
}

}  // namespace

bool KeyboardHelpState::eventFilter(QObject* watched, QEvent* event) {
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
  s.pctKeyboard->resize(235, 177);
  s.pctKeyboard->hide();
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
  s.pctKeyList->resize(259, 297);
  s.pctKeyList->hide();
  s.Text2 = Column(s.pctKeyList, 0, 975, KeyboardPicture::KeyColumn());
  s.Text1 = Column(s.pctKeyList, 1080, 2775, KeyboardPicture::FunctionColumn());
}

namespace {

void ShowPanel(QWidget* panel) {
  if (!panel || panel->isVisible()) return;
  panel->move(5, 5);
  panel->show();
  panel->raise();  // in front of the map page and the other controls
}

// The "tbl" button stays in front of the keyboard picture, which would otherwise cover it.
void KeepTableButtonInFront(KeyboardHelpState& s) {
  if (s.pctHelp_2 && s.pctKeyboard && s.pctKeyboard->isVisible()) s.pctHelp_2->raise();
}

}  // namespace

void formMain::pctHelp_1_MouseMove() {
  KeyboardHelpState& s = AttachedState<KeyboardHelpState>(*this);
  ShowPanel(s.pctKeyboard);
  KeepTableButtonInFront(s);
}

void formMain::pctHelp_2_MouseMove() { ShowPanel(AttachedState<KeyboardHelpState>(*this).pctKeyList); }

void formMain::lblKey_MouseMove(int Index) {
  KeyboardHelpState& s = AttachedState<KeyboardHelpState>(*this);
  if (Index < 0 || Index >= static_cast<int>(s.lblKey.size())) return;
  s.lblTable->setText(Module1::KeyHelp.Item(s.lblKey[static_cast<size_t>(Index)]->text()));
  s.lblTable->adjustSize();
  const int bottomTwips = kHelpTop + s.lblTable->height() * kTwips;
  s.pctKeyboard->resize(s.pctKeyboard->width(), bottomTwips / kTwips + 10);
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
