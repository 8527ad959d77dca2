#pragma once
// Query values of the mail gateway and texts of the base page's messages.
#include <QString>
#include <optional>

namespace Library {
// frmMain.URL_Convert. Encodes a query value: blank "+", and "+" "/" "?" "%" "#" "&" CR LF as %2B %2F %3F %25 %23
// %26 %0D %0A; every other character unchanged.
QString URL_Convert(const QString& text);

// Replaces every "%" and the two hex digits after it by the byte they give (the bytes read as
// UTF-8); the text between and after escapes is kept. nullopt when a "%" is not followed by two
// hex digits.
std::optional<QString> URLDecode(const QString& text);
}  // namespace Library
