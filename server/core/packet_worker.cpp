/*
 * Takes a batch of datagrams through two phases. First each datagram is checked in turn and, if it
 * passes, its records and map mark are staged, its log line written and its reply built. Then one
 * commit covers the file changes, and the log lines, acknowledgements and live frames leave after
 * it. The AckList, the packet count and the pending log text change during staging, so arrival
 * order decides what each reply and line contains. A failed commit drops the batch's
 * acknowledgements and ends in the fatal callback.
 */
#include "packet_worker.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "byte_conversions.h"
#include "run_error.h"
#include "settings_store.h"
#include "unit_packet.h"
#include "wall_time.h"

namespace {

// In characters. Refuse lets the text grow beyond 130000 before it cuts back to the newest 65000;
// WriteLogLine cuts above 65000 before adding its own line, which therefore stays whole.
constexpr int kLogTextKeep = 65000;

// value in decimal with leading zeros to width digits, appended; a dozen of these go into every
// packet line, so without the general formatter and without a string of their own.
void AppendPadded(QString& text, qint64 value, int width) {
  if (value < 0) {
    text += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    return;
  }
  // to_chars writes no terminator, so the length comes from the returned pointer. A value wider
  // than width stays whole: 7 at width 3 gives 007, 12345 at width 3 gives 12345.
  char digits[24];
  const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  for (int i = count; i < width; ++i) text += QLatin1Char('0');
  text += QLatin1StringView(digits, count);
}

QString Pad(qint64 value, int width) {
  QString text;
  AppendPadded(text, value, width);
  return text;
}

QString PacketMarkText(bool partial, int records) {
  return partial ? QStringLiteral("   ") + Pad(records, 2) + QStringLiteral("/36 partial") : QStringLiteral(" *FULL*");
}

}  // namespace

// hours_, maps_ and unknownNotices_ are built from s_, so s_ must stay declared before them in the
// class. The two log callbacks hold this, so the worker has to stay at one address while they can
// be called.
PacketWorker::PacketWorker(WorkerSetup setup)
    : s_(std::move(setup)),
      hours_(
          s_.module1.DataFolder,
          [this](const QString& line) {
            QString text = line;
            s_.log.WriteToLog(text);
          },
          &s_.store),
      maps_(s_.module1.DataFolder, &s_.store),
      unknownNotices_(s_.monotonicMs) {
  s_.store.note = [this](const QString& line) {
    QString text = line;
    s_.log.WriteToLog(text);
  };
}

void PacketWorker::Refuse(const QString& text) {
  // Cut back now and then, not at every refusal: a flood of refused datagrams must not copy
  // the whole pending text each time. What reaches the log is cut to kLogTextKeep.
  if (logText_.size() > 2 * kLogTextKeep) logText_ = logText_.right(kLogTextKeep);
  logText_ += text + QStringLiteral("\r\n");
}

const QString& PacketWorker::NowText() {
  // Filled by the first caller in a batch and emptied at the start of the next, so the returned
  // reference must not be kept beyond the batch.
  if (!batchNow_)
    batchNow_ = LocalTime::TimeText(s_.localNow ? s_.localNow() : LocalTime::LocalNow(s_.module1.TotalBias));
  return *batchNow_;
}

void PacketWorker::AppendSender(QString& text, quint32 ip, quint16 port) {
  AppendPadded(text, (ip >> 24) & 0xFF, 3);
  text += QLatin1Char('.');
  AppendPadded(text, (ip >> 16) & 0xFF, 3);
  text += QLatin1Char('.');
  AppendPadded(text, (ip >> 8) & 0xFF, 3);
  text += QLatin1Char('.');
  AppendPadded(text, ip & 0xFF, 3);
  text += QLatin1Char(':');
  AppendPadded(text, port, 5);
}

void PacketWorker::DataArrival(int index, const QByteArray& datagram, const QHostAddress& sender, quint16 port,
                               const Reply& reply) {
  bool ok = false;
  const quint32 ip = sender.toIPv4Address(&ok);
  // A batch of one: the callback runs before this call returns, so holding reply by reference is
  // enough. A refused datagram never reaches it, because send is called for accepted packets only.
  DataArrival({UnitArrival{index, datagram, ok ? ip : 0, port}}, [&reply](const std::vector<UnitAck>& acks) {
    for (const UnitAck& ack : acks) reply(ack.reply);
  });
}

void PacketWorker::DataArrival(const std::vector<UnitArrival>& batch, const SendAcks& send) {
  if (Closing || batch.empty()) return;
  batchNow_.reset();
  s_.store.BeginBatch();
  hours_.BeginBatch();
  maps_.BeginBatch();
  s_.log.HoldLines();
  std::vector<Accepted> accepted;
  FileChanges mapChanges;
  std::optional<QString> fatal;
  // A fatal error stops the intake at that datagram: the later ones are left unread and
  // unanswered, while those accepted before it still go to the commit below.
  for (int i = 0; i < static_cast<int>(batch.size()) && !fatal; ++i) {
    // The worker's boundary: whatever fails, the packet is dropped and logged, and intake goes on.
    try {
      Stage(i, batch[i], accepted, mapChanges, fatal);
    } catch (const RunError& e) {
      hours_.DropPacket();
      QString line = QStringLiteral("Error %1 in frmMain.DataArrival: %2").arg(e.Number()).arg(e.Description());
      s_.log.WriteToLog(line);
    } catch (const std::exception& e) {
      hours_.DropPacket();
      QString line = QStringLiteral("Error in frmMain.DataArrival: ") + QString::fromLocal8Bit(e.what());
      s_.log.WriteToLog(line);
    }
  }

  // Files: hour files, then the packet maps, through one journal record.
  if (!accepted.empty()) {
    FileChanges changes = hours_.TakeChanges();
    changes += mapChanges;
    try {
      s_.store.Commit(changes);
    } catch (const RunError& e) {
      // Map paths begin with Log_, as PacketMaps::RelPath builds them; the number tells a map
      // failure, the same one MarkPacketMap reports, from that of another file.
      const bool map = s_.store.FailedPath().startsWith(QLatin1String("Log_"));
      accepted.clear();
      fatal = QStringLiteral("Error %1/%2 in frmMain.DataArrival:\r\n%3")
                  .arg(map ? 673763 : 673762)
                  .arg(e.Number())
                  .arg(e.Description());
    }
    // fatal may be set here although the commit succeeded: a later datagram's map folder could not
    // be made after earlier packets were accepted. Only a failed commit leaves accepted empty at
    // this point, and then hours_ must not be told that its changes are written.
    if (!fatal || !accepted.empty()) hours_.Committed();
  }
  s_.log.ReleaseLines();

  // Only now the acknowledgements, then the live frames.
  if (!accepted.empty()) {
    std::vector<UnitAck> acks;
    acks.reserve(accepted.size());
    for (Accepted& packet : accepted) acks.push_back({packet.arrival, std::move(packet.reply)});
    send(acks);
    for (const Accepted& packet : accepted) Forward(packet);
  }
  if (fatal) s_.fatal(*fatal);
}

void PacketWorker::Stage(int arrival, const UnitArrival& datagram, std::vector<Accepted>& accepted,
                         FileChanges& changes, std::optional<QString>& fatal) {
  QByteArray buffer = datagram.datagram;
  const std::optional<UnitPacketHeader> header = ReadUnitPacketHeader(buffer);
  if (!header) {
    Refuse(QStringLiteral("Error: Packet size (%1) is less than the packet header (19)").arg(buffer.size()));
    return;
  }
  const std::optional<KnownUnit> unit = CheckPacket(buffer, *header, datagram.index);
  if (!unit) return;
  // A partial packet's last record leaves as "reached the server".
  const int recordCount = header->RecordCount();
  // Comes after CheckPacket, which hashes the frame as it was received, and before FileRecords,
  // which reads the records from this same buffer.
  if (header->partial && recordCount > 0) ClearReceivedMark(buffer, recordCount - 1);
  const std::optional<FiledRecords> filed = FileRecords(buffer, *header, *unit);
  if (!filed) return;
  if (!MarkPacketMap(*header, unit->id, changes, fatal)) return;
  WriteLogLine(datagram, *header, *unit, *filed);
  accepted.push_back({arrival, unit->id, filed->records, filed->lastFiled, filed->firstUtc, filed->lastUtc,
                      Acknowledgement(buffer, header->partial, unit->id)});
}

std::optional<PacketWorker::KnownUnit> PacketWorker::CheckPacket(const QByteArray& buffer,
                                                                 const UnitPacketHeader& header, int socket) {
  // The four checks: size, frame hash, unit ID, ID hash.
  const int packetSize = header.packetSize;
  if (packetSize > kMaxPacketSize) {
    Refuse(QStringLiteral("Error: PacketSize value (%1) is above %2").arg(packetSize).arg(kMaxPacketSize));
    return std::nullopt;
  }
  // Six bytes beyond PacketSize must be there before the frame is hashed: PacketSize 100 needs 106
  // bytes, and 105 are refused. Extra bytes do not fail this check.
  if (buffer.size() < packetSize + 6) {
    Refuse(QStringLiteral("Error: Packet size (%1) is less than PacketSize value (%2)")
               .arg(buffer.size())
               .arg(packetSize));
    return std::nullopt;
  }
  if (!Hash::CheckFrame(buffer, false, s_.module1.Keys)) {
    Refuse(QStringLiteral("Error: Hash codes don't match: ") + Pad(header.passByte ^ 255, 3) + QLatin1Char('-') +
           Pad(header.packetNo, 5) + PacketMarkText(header.partial, header.RecordCount()) +
           QString::number(packetSize));
    return std::nullopt;
  }
  const QByteArray& unitBytes = header.unitIdBytes;
  // A unit listed at the place of the socket it came in on is settled by one comparison, without
  // the two lookups. On another socket it is still found by its bytes. Place 0 stands for not
  // found, so socket 0 never counts as a match.
  const bool ownPort = socket >= 1 && socket < s_.units.UnitBytes.size() && s_.units.UnitBytes[socket] == unitBytes;
  const QString unitId = ownPort ? s_.units.UnitIDs[socket] : s_.units.UnitIDByBytes.value(unitBytes);
  const int unitIndex = ownPort ? socket : s_.units.UnitIndexByID.value(unitId, 0);
  if (unitId.isEmpty() || unitIndex == 0) {
    ++packetCount_;
    const QString line = QString::number(packetCount_ + 1000).mid(1) + QStringLiteral("   ") + NowText() +
                         QStringLiteral("   ") + QStringLiteral("Error: MAC Address \"") + Convert::Dsply(unitBytes) +
                         QStringLiteral("\" not recognized");
    Refuse(line);
    // The operator hears of it paced, and only this refusal, not the whole pending text.
    if (s_.notice)
      if (const std::optional<QString> notice = unknownNotices_.Take(unitBytes, line)) s_.notice(*notice);
    return std::nullopt;
  }
  if (header.idHash != s_.units.IDHashes.value(unitIndex)) {
    Refuse(QStringLiteral("Error: MAC Address Hash for MAC Address \"") + Convert::Dsply(unitBytes) +
           QStringLiteral("\" incorrect"));
    return std::nullopt;
  }
  return KnownUnit{unitId, unitIndex};
}

std::optional<PacketWorker::FiledRecords> PacketWorker::FileRecords(const QByteArray& buffer,
                                                                    const UnitPacketHeader& header,
                                                                    const KnownUnit& unit) {
  const QString description = s_.units.UnitDescriptions.value(unit.index);
  const bool noRecipient = s_.module1.AlertAddress == QLatin1String(kNoRecipientAddress);
  const int recordCount = header.RecordCount();

  // The records, oldest first.
  hours_.BeginPacket(unit.id);
  FiledRecords filed;
  filed.records.reserve(recordCount * kRecordSize);
  // Counts the records with a usable time, also those already on file. A packet sent again is
  // therefore still accepted and acknowledged, only with nothing in filed.records.
  int valid = 0;
  for (int i = 0; i < recordCount; ++i) {
    const char* rec = buffer.constData() + UnitRecordOffset(i);
    const DPRecord record = DPRecord::Read(rec);
    const PackedTime utc = PackedTime::Unpack(record.time);
    if (record.time & kFreshMark) {
      QString line = QStringLiteral("Error: Record time with bit 31 set: ") +
                     QStringLiteral("%1").arg(record.time, 8, 16, QLatin1Char('0')).toUpper();
      s_.log.WriteToLog(line);
      continue;
    }
    if (!utc.IsValid()) {
      QString line = QStringLiteral("Invalid date/time: ") + utc.UtcText();
      s_.log.WriteToLog(line);
      continue;
    }
    const WallTime local = LocalTime::UtcToLocal(utc, s_.module1.TotalBias, s_.beep);
    if (valid == 0) filed.firstLocal = local;
    filed.lastLocal = local;
    if (valid == 0) filed.firstUtc = utc;
    filed.lastUtc = utc;
    ++valid;

    // A callable, so the text is made only if Insert asks for it. 14:37:20 UTC becomes 14:00:00
    // before the conversion, and the beep is left out since the record's own conversion above was
    // already given it.
    const auto localHour = [&] {
      PackedTime hourStart = utc;
      hourStart.minute = hourStart.second = 0;
      return LocalTime::LocalHourText(LocalTime::UtcToLocal(hourStart, s_.module1.TotalBias, {}));
    };
    if (!hours_.Insert(utc, rec, localHour, s_.module1.BiasText)) continue;  // a second already on file
    filed.records.append(rec, kRecordSize);
    // Overwritten by each filed record, so it ends true only when the very last record of a
    // partial packet was filed: in a packet of 5, only i = 4 can set it.
    filed.lastFiled = header.partial && i == recordCount - 1;

    const bool fresh = i == recordCount - 1 && s_.reportFresh && header.partial;
    ReportRecord(record, local, fresh, description, noRecipient);
  }
  // Without a valid time there is no span to log and nothing was filed, so the packet is left
  // unmarked and unanswered. This line goes straight to the log and does not wait in logText_ as
  // refusals do.
  if (valid == 0) {
    QString line = QStringLiteral("Error: Packet without a record with a valid time: ") +
                   Pad(header.passByte ^ 255, 3) + QLatin1Char('-') + Pad(header.packetNo, 5) +
                   QStringLiteral(" from unit ") + unit.id;
    s_.log.WriteToLog(line);
    return std::nullopt;
  }
  return filed;
}

void PacketWorker::ReportRecord(const DPRecord& record, const WallTime& local, bool fresh, const QString& description,
                                bool noRecipient) {
  // A fresh record gets the report and skips the alert test; without a recipient it falls through
  // to that test like the others.
  if (fresh && !noRecipient) {
    s_.links.BasePage().WriteFreshReport(
        RecordProcessing::FreshReportText(record, description, LocalTime::TimeText(local), s_.module1.IsMiles));
    return;
  }
  // Positions are whole numbers of 1/600000 degree: 27300000 is 45.5.
  const bool alert = s_.alerts.IsAlert(record.lat / 600000.0, record.lon / 600000.0);
  if (QString loadError = s_.alerts.TakeLoadError(); !loadError.isEmpty()) s_.log.WriteToLog(loadError);
  if (!alert) return;
  const QString chain = s_.alerts.ChainText();
  // Decide comes before the recipient test because it also stores the chain and hour: the alert
  // state moves on even when no mail can go out.
  if (alertState_.Decide(chain, local) && !noRecipient) {
    s_.links.Mail().QueueMail(s_.module1.AlertAddress, QStringLiteral("Wandorel Alert"),
                              RecordProcessing::AlertMessage(description, LocalTime::TimeText(local), chain));
  }
}

bool PacketWorker::MarkPacketMap(const UnitPacketHeader& header, const QString& unitId, FileChanges& changes,
                                 std::optional<QString>& fatal) {
  // The packet map's mark joins the batch's changes.
  try {
    const std::optional<FileChange> mark = maps_.Mark(unitId, header.packetNo, header.partial, header.passByte);
    // A number outside the map does not reject the packet: the text joins the pending ones, true
    // is returned, and the packet is still filed, logged and acknowledged.
    if (mark)
      changes.append(*mark);
    else
      Refuse(QStringLiteral("Error: PacketNo %1 has no place in the packet map of unit %2")
                 .arg(header.packetNo)
                 .arg(unitId));
  } catch (const RunError& e) {
    hours_.DropPacket();
    fatal = QStringLiteral("Error 673763/%1 in frmMain.DataArrival:\r\n%2").arg(e.Number()).arg(e.Description());
    return false;
  }
  return true;
}

void PacketWorker::WriteLogLine(const UnitArrival& datagram, const UnitPacketHeader& header, const KnownUnit& unit,
                                const FiledRecords& filed) {
  // The packet line, after the pending error texts.
  const QString firstText = LocalTime::TimeText(filed.firstLocal);
  const QString lastText = LocalTime::TimeText(filed.lastLocal);
  ++packetCount_;
  const PacketKey packetKey{header.passByte, header.packetNo, header.packetSize};
  if (static_cast<size_t>(unit.index) >= lastPacketKey_.size()) lastPacketKey_.resize(unit.index + 1);
  LastPacketKey& last = lastPacketKey_[unit.index];
  // Repeated means the same pass byte, number and size as this unit's previous accepted packet. It
  // shows in partial lines only, as blanks in place of the plus sign; a partial packet that has
  // grown has another size and gets the plus.
  const bool repeated = last.seen && last.key == packetKey;
  last = {true, packetKey};
  if (logText_.size() > kLogTextKeep) logText_ = logText_.right(kLogTextKeep);
  // Appended piece by piece: every accepted packet writes one of these lines.
  QString& line = logText_;
  line.reserve(line.size() + 128);
  // The packet count as "<count + 10000>" without its first digit.
  char count[24];
  // A count of 7 gives 10007 and prints 0007; 12345 gives 22345 and prints 2345.
  const int digits = static_cast<int>(std::to_chars(count, count + sizeof count, packetCount_ + 10000).ptr - count);
  line += QLatin1StringView(count + 1, digits - 1);
  line += QLatin1String("   ");
  line += firstText;
  line += QLatin1String(" - ");
  line += lastText;
  line += QLatin1String("   ");
  line += NowText();
  line += QLatin1String("   ");
  AppendSender(line, datagram.senderIp, datagram.senderPort);
  line += QLatin1String("   ");
  AppendPadded(line, unit.index, 2);
  line += QLatin1String("   ");
  AppendPadded(line, header.passByte ^ 255, 3);
  line += QLatin1Char('-');
  AppendPadded(line, header.packetNo, 5);
  if (header.partial) {
    line += repeated ? QLatin1String("   ") : QLatin1String(" + ");
    AppendPadded(line, header.RecordCount(), 2);
    line += QLatin1String("/36 partial");
  } else {
    line += QLatin1String("   *FULL*");
  }
  s_.log.WriteToLog(logText_);
}

QByteArray PacketWorker::Acknowledgement(const QByteArray& buffer, bool partial, const QString& unitId) {
  // Sent once the batch is on disk.
  if (!partial) PushAckEntry(ackList_, buffer);
  const bool shortForm = unitId == QLatin1String(kShortAckUnitA) || unitId == QLatin1String(kShortAckUnitB);
  return BuildAckReply(!shortForm, ackList_, s_.module1.SSIDList, s_.module1.Keys);
}

void PacketWorker::Forward(const Accepted& packet) {
  // Live forwarding: the records just filed, so that the display holds what a reload reads back.
  LiveForwardSink& live = s_.links.Live();
  const auto toDateTime = [](const PackedTime& t) {
    return QDateTime(QDate(2000 + t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
  };
  // A packet whose records were all on file already sends no frame, though it was acknowledged and
  // still ticks below.
  if (!packet.filed.isEmpty() && live.Covers(packet.unitId, toDateTime(packet.firstUtc), toDateTime(packet.lastUtc)))
    live.SendFrame(Hash::Frame(RecordProcessing::LiveFrameBody(packet.unitId, packet.filed, packet.lastFiled), true,
                               s_.module1.Keys));

  if (ServerSound && s_.tick) s_.tick();
}
