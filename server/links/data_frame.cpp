#include "data_frame.h"

#include <cstring>

namespace DataFrame {

QByteArray Build(QByteArrayView unitId, QByteArrayView records, const Hash::HashKeys& keys) {
  // One allocation: a year of history is a frame of some 14 MB.
  QByteArray frame(Hash::kLongHeaderSize, '\0');
  frame.reserve(Hash::kLongHeaderSize + unitId.size() + records.size());
  frame.append(unitId.data(), unitId.size());
  frame.append(records.data(), records.size());
  const QByteArray header = Hash::HashCode(QByteArrayView(frame).sliced(Hash::kLongHeaderSize), true, keys);
  std::memcpy(frame.data(), header.constData(), Hash::kLongHeaderSize);
  return frame;
}

}  // namespace DataFrame
