#pragma once
// Writing the map page's fields: hidden inputs of the page's form "Form1". Each write is a
// command to the page (the page sees a "change" even for an equal text); the display never
// reads a field back. A write to a page that is not there (yet) is dropped.
#include <QString>

namespace Module1 {

inline const QString kPageForm = QStringLiteral("Form1");

// Writes through the main window's browser WB; nothing without one.
void WritePageField(const QString& field, const QString& value);

// Writes Value to "txtPn"; Name is not used (callers pass "txtPn").
void SetPageTxtPn(const QString& Name, const QString& Value);

}  // namespace Module1
