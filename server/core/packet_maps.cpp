/*
 * Turns a received packet into the one-byte change that marks it in its unit's map, or into a
 * whole fresh map when the one on disk is absent or not 16384 bytes long. Only the folder is made
 * here; the change is returned for the caller to commit.
 */
#include "packet_maps.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data_store.h"
#include "run_error.h"

PacketMaps::PacketMaps(QString dataFolder, DataStore* store) : dataFolder_(std::move(dataFolder)), store_(store) {
  if (!dataFolder_.endsWith(QLatin1Char('/'))) dataFolder_ += QLatin1Char('/');
}

std::optional<FileChange> PacketMaps::Mark(const QString& unitId, int packetNo, bool partial, uint8_t passByte) {
  if (packetNo < 0 || packetNo >= kMapSize) return std::nullopt;
  const char value = static_cast<char>(partial ? kPartial : (passByte & 1));
  FileChange change;
  change.path = RelPath(unitId);
  // Checked on every packet: another program may have removed or cut the map meanwhile.
  const auto whole = [&] {
    struct stat st;
    const bool found = store_ ? store_->Stat(change.path, &st)
                              : ::stat(QFile::encodeName(dataFolder_ + change.path).constData(), &st) == 0;
    return found && st.st_size == kMapSize;
  };
  // rebuilt_ is asked first because a rebuild from this batch is not on disk yet: the length check
  // would fail again, and a second rebuild would wipe the earlier packet's mark.
  if (!rebuilt_.contains(change.path) && !whole()) {
    const QString folder = dataFolder_ + QStringLiteral("Log_") + unitId;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
      throw RunError(kErrPathFileAccess,
                     RunError::DescriptionOf(kErrPathFileAccess) + QStringLiteral(" (") + folder + ')');
    change.kind = FileChange::Kind::kReplace;
    change.bytes = QByteArray(kMapSize, static_cast<char>(kNeverReceived));
    change.bytes[packetNo] = value;
    rebuilt_.insert(change.path);
    return change;
  }
  change.kind = FileChange::Kind::kWriteAt;
  change.offset = packetNo;
  change.bytes = QByteArray(1, value);
  return change;
}
