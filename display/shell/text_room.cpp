/*
 * Measures how many pixels a control needs to show its text and widens it to that. The width
 * functions add to the text's own width the margins, frame or padding that surround it, asking the
 * control's style where the style decides. FitWidth passes such a width to Widen, the one place
 * that changes geometry. Line edits and combo boxes are measured for texts the caller names, not
 * for their present content.
 */
#include "shell/text_room.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace TextRoom {

namespace {

// The mnemonic's ampersand takes no width, so "&Redraw" measures as "Redraw"; a text with line
// breaks gives its widest line.
int TextWidth(const QWidget& widget, const QString& text) {
  return widget.fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

}  // namespace

int WidestText(const QFontMetrics& metrics, const QStringList& texts) {
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  return widest;
}

int LabelWidth(const QLabel& label) {
  const QMargins margins = label.contentsMargins();
  return TextWidth(label, label.text()) + 2 * label.margin() + margins.left() + margins.right();
}

int ButtonWidth(const QAbstractButton& button) {
  // Check boxes and option buttons know their own size; a push button's hint adds a minimum.
  if (qobject_cast<const QCheckBox*>(&button) || qobject_cast<const QRadioButton*>(&button))
    return button.sizeHint().width();
  const QStyle* style = button.style();
  return TextWidth(button, button.text()) + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
}

int LineEditWidth(const QLineEdit& edit, const QString& text) {
  constexpr int kSideMargins = 2 * 1, kCaret = 1, kRounding = 1;
  const QMargins margins = edit.textMargins() + edit.contentsMargins();
  const int frame = edit.hasFrame() ? 2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) : 0;
  return edit.fontMetrics().horizontalAdvance(text) + kSideMargins + kCaret + kRounding + margins.left() +
         margins.right() + frame;
}

int ComboWidth(const QComboBox& combo, const QStringList& texts) {
  const int widest = WidestText(combo.fontMetrics(), texts);
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  // The style reserves different room for an editable or frameless combo, so both settings go into
  // the option before it is asked.
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  // The style's field lies inside the frame and beside the arrow; its label keeps a pixel each side.
  constexpr int kLabelInset = 2;
  return combo.style()
      ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest + kLabelInset, combo.height()), &combo)
      .width();
}

void Widen(QWidget& control, int width) {
  const QRect box = control.geometry();
  if (width <= box.width()) return;
  int left = box.left();
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    const Qt::Alignment align = label->alignment();
    // QRect's right() is left + width - 1, hence the + 1. A box at 10, 50 wide, grown to 80 moves
    // to 60 - 80 = -20 and still ends at 60.
    if (align & Qt::AlignRight) left = box.right() + 1 - width;
    // Half the growth goes to each side: the same box grown from 50 to 80 starts at 10 - 15 = -5.
    if (align & Qt::AlignHCenter) left = box.left() - (width - box.width()) / 2;
  }
  control.setGeometry(left, box.top(), width, box.height());
}

void FitWidth(QLabel& label) { Widen(label, LabelWidth(label)); }
void FitWidth(QAbstractButton& button) { Widen(button, ButtonWidth(button)); }

}  // namespace TextRoom
