#pragma once
// Redo journal of the data folder: before a packet's changes touch any hour file or packet
// map, all of them are written as one record, in one write, to "<data>/.journal". After a
// crash the record is either complete (its changes are applied again, which is harmless since
// every change is idempotent) or torn (nothing of it was applied yet, so it is dropped).
//
// Record (numbers big-endian), written at offset 0 over the previous one:
//   0  4  magic "WDJ1", or "WDJ2" for a record of more than 65535 changes
//   4  4  body length L
//   8  4  CRC-32 of the body
//  12  L  body: count (2 with "WDJ1", 4 with "WDJ2"), then per change: kind (1),
//         path length (2), path (UTF-8), offset (8), byte count (4), bytes
// A batch of packets may touch more files than 16 bits count (every record in another hour):
// such a record carries the wide count, and every smaller one stays as an older server wrote it.
#include <QByteArray>
#include <QString>
#include <optional>

#include "file_change.h"

namespace DataJournal {

inline constexpr char kFileName[] = ".journal";

QByteArray Encode(const FileChanges& changes);
// The changes of a complete record; nullopt for an empty, torn or foreign file.
std::optional<FileChanges> Decode(const QByteArray& record);

uint32_t Crc32(const char* data, qsizetype size);

}  // namespace DataJournal
