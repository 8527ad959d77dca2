#pragma once
// Room for texts. The window designs give sizes for a narrower font than ours; a control whose
// text needs more room than its design gets the width its own font and style need, measured,
// and keeps its place: a label keeps the edge its text is aligned to, anything else its left.
#include <QString>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class QFontMetrics;
class QLabel;
class QLineEdit;
class QWidget;

namespace TextRoom {

// The advance of the widest of texts.
int WidestText(const QFontMetrics& metrics, const QStringList& texts);
// The width at which each of these shows its text whole.
int LabelWidth(const QLabel& label);
int ButtonWidth(const QAbstractButton& button);
int LineEditWidth(const QLineEdit& edit, const QString& text);
// A list that may come to hold any of texts.
int ComboWidth(const QComboBox& combo, const QStringList& texts);

// Makes control at least width wide, growing it from the edge its text keeps.
void Widen(QWidget& control, int width);
// Widens a label or a button to its own text; never narrows.
void FitWidth(QLabel& label);
void FitWidth(QAbstractButton& button);

}  // namespace TextRoom
