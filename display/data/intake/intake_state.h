#pragma once
// The receive buffers of one data connection. The buffer is read from an offset and cut only
// when a frame waits for more bytes, so a long history is never copied frame by frame.
#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include "hash_settings.h"

struct IntakeState {
  QByteArray buffer;  // RxBuf: bytes from offset on are not consumed yet
  qsizetype offset = 0;
  QByteArray pending;  // RxPending: chunks that came while a batch ran
  bool inBatch = false;
  bool drainQueued = false;
  // A batch's end (caption, alert, drawing, timeline) is the costly part; live frames come one
  // a unit, so ends are spaced and one end covers every batch merged meanwhile.
  QElapsedTimer lastEnd;  // since the last batch's end; invalid before the first
  bool endOwed = false;   // batches were merged after the last end
  QTimer* endTimer = nullptr;
  qint64 framesTaken = 0;  // whole frames cut from this display's connections (the link counts its reply)
  Hash::HashKeys keys = Hash::KeysFromSettings();  // read once a connection, not once a batch

  qsizetype Available() const { return buffer.size() - offset; }
  // Bytes of a frame that has begun and not ended, or bytes not yet cut into frames.
  bool Holds() const { return Available() > 0 || !pending.isEmpty(); }
  void Clear() {
    buffer.clear();
    offset = 0;
  }
  // Drops the consumed bytes once they are the larger part, so appends stay cheap.
  void Compact() {
    if (offset > 0 && offset >= buffer.size() / 2) {
      buffer.remove(0, offset);
      offset = 0;
    }
  }
};
