#pragma once
// Small conversions of byte strings that the binary messages need.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace Convert {

// "\" and two upper-case hex digits for every byte: how error texts show raw bytes.
QString Dsply(QByteArrayView bytes);

// Writes value most significant byte first into row from the 0-based index on: width 2 writes
// the low 16 bits, any other width all 32 bits (two's complement). The row grows when needed.
void Long2Byte(int32_t value, QByteArray& row, int index, int width);

}  // namespace Convert
