#pragma once
// Query and form values: "+" for a blank, "%" and two hex digits for any byte.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace FormCodec {

// "+" becomes a blank and "%XX" its byte; a "%" without two hex digits stays as it is.
QByteArray Decode(QByteArrayView encoded);

// Splits "a=1&b=2" at "&", each pair at its first "=" (values may hold "="), and decodes both
// sides; the first of a repeated key wins.
QHash<QString, QString> ParseQuery(QByteArrayView query);

// Bytes to text: UTF-8 when the bytes are valid UTF-8, else one character per byte.
QString BytesToText(const QByteArray& bytes);

// Every byte as "%XX" (upper-case digits): the form page messages take.
QByteArray EscapeAll(const QByteArray& bytes);

}  // namespace FormCodec
