#pragma once
// The packet worker (frmMain.DataArrival): checks a unit datagram, files its records, marks
// the packet, writes its log line and only then acknowledges it; then forwards it live and
// ticks.
//
// A packet that fails a check gets no answer and leaves nothing on disk; its error text waits
// in LogText and reaches "LogFile.txt" with the next accepted packet's line.
//
// The datagrams that wait together are taken as one batch: each is checked and staged in
// arrival order, exactly as one at a time; then one journal record covers the whole batch,
// the files are written, the log lines go out, and only then do the acknowledgements leave,
// followed by the live frames. The files, log lines and replies are the same bytes as when the
// same datagrams arrive one by one.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "alert_tester.h"
#include "data_store.h"
#include "hour_files.h"
#include "packet_maps.h"
#include "record_processing.h"
#include "record_sinks.h"
#include "server_state.h"
#include "unit_arrival.h"
#include "unit_packet.h"
#include "unknown_unit_notices.h"
#include "wall_time.h"

// The two units that get the short acknowledgement (byte 0 and the AckList, no hotspot lists).
inline constexpr char kShortAckUnitA[] = "000000000001";
inline constexpr char kShortAckUnitB[] = "000000000002";

struct WorkerSetup {
  const Module1& module1;
  const UnitTable& units;
  bool reportFresh = false;
  DataStore& store;
  LogWriter& log;
  ServerLinks& links;
  AlertTester& alerts;
  std::function<void()> beep;                  // a record date that does not exist
  std::function<void(const QString&)> notice;  // message for the operator; must not block
  std::function<void(const QString&)> fatal;   // a data file cannot be written: ends the server
  std::function<void()> tick;                  // the tick sound, when "Server Sound" is on
  std::function<WallTime()> localNow;          // the present local time (null: the clock)
  std::function<qint64()> monotonicMs;         // paces the notices (null: the steady clock)
};

class PacketWorker {
 public:
  explicit PacketWorker(WorkerSetup setup);

  using Reply = std::function<void(const QByteArray&)>;
  // One datagram that arrived on unit socket `index`; reply sends on that socket to the sender.
  void DataArrival(int index, const QByteArray& datagram, const QHostAddress& sender, quint16 port, const Reply& reply);
  // The datagrams taken together, in arrival order; send gets every acknowledgement of the
  // batch at once, after the batch is on disk.
  using SendAcks = std::function<void(const std::vector<UnitAck>&)>;
  void DataArrival(const std::vector<UnitArrival>& batch, const SendAcks& send);

  bool ServerSound = false;
  bool Closing = false;
  int PacketCount() const { return packetCount_; }
  const QByteArray& AckList() const { return ackList_; }

 private:
  // An accepted packet, staged and waiting for the batch's commit.
  struct Accepted {
    int arrival = 0;
    QString unitId;
    QByteArray filed;        // the records filed in the hour files, oldest first, as forwarded live
    bool lastFiled = false;  // a partial packet's last record was filed: it leaves with the FreshMark
    PackedTime firstUtc, lastUtc;
    QByteArray reply;
  };
  // A unit the checks found in the unit list: its ID as the list writes it and its place.
  struct KnownUnit {
    QString id;
    int index = 0;
  };
  // The local and UTC times of a packet's first and last record with a valid time, and the
  // records that went into the hour files.
  struct FiledRecords {
    WallTime firstLocal, lastLocal;
    PackedTime firstUtc, lastUtc;
    QByteArray records;      // oldest first, as forwarded live
    bool lastFiled = false;  // a partial packet's last record was filed: it leaves with the FreshMark
  };

  // Checks and stages one datagram; an accepted packet is appended to `accepted` with its map
  // change in `changes`. A packet map that cannot be made sets `fatal`. The steps, in order:
  void Stage(int arrival, const UnitArrival& datagram, std::vector<Accepted>& accepted, FileChanges& changes,
             std::optional<QString>& fatal);
  // The four checks (size, frame hash, unit, ID hash); a failure is refused with its text.
  // socket: the unit socket it came in on, where its unit usually is.
  std::optional<KnownUnit> CheckPacket(const QByteArray& buffer, const UnitPacketHeader& header, int socket);
  // Files the records with a valid time in their hour files and reports each new one;
  // nullopt (logged) when no record has a valid time.
  std::optional<FiledRecords> FileRecords(const QByteArray& buffer, const UnitPacketHeader& header,
                                          const KnownUnit& unit);
  // A newly filed record: the fresh report of a partial packet's newest record, or the zone
  // alert check and its mail.
  void ReportRecord(const DPRecord& record, const WallTime& local, bool fresh, const QString& description,
                    bool noRecipient);
  // Adds the packet map's mark to `changes`; false (with `fatal` set) when the map cannot be made.
  bool MarkPacketMap(const UnitPacketHeader& header, const QString& unitId, FileChanges& changes,
                     std::optional<QString>& fatal);
  // The packet's log line, after the pending error texts.
  void WriteLogLine(const UnitArrival& datagram, const UnitPacketHeader& header, const KnownUnit& unit,
                    const FiledRecords& filed);
  // The framed acknowledgement; a full packet first joins the AckList.
  QByteArray Acknowledgement(const QByteArray& buffer, bool partial, const QString& unitId);
  void Forward(const Accepted& packet);
  void Refuse(const QString& text);
  // "iii.iii.iii.iii:ppppp", appended to a log line.
  static void AppendSender(QString& text, quint32 ip, quint16 port);
  // The present local time as the log shows it, read once a batch: every packet of a batch
  // arrived together, and the clock's read and its text cost more than the rest of a line.
  const QString& NowText();
  std::optional<QString> batchNow_;

  WorkerSetup s_;
  HourFiles hours_;
  PacketMaps maps_;
  RecordProcessing::AlertState alertState_;
  UnknownUnitNotices unknownNotices_;
  QString logText_;      // frmMain.LogText: pending error texts
  QByteArray ackList_;   // frmMain.AckList: last five full packets, newest first
  int packetCount_ = 0;  // frmMain.PacketCount
  struct PacketKey {
    int passByte = 0, packetNo = 0, packetSize = 0;
    bool operator==(const PacketKey&) const = default;
  };
  struct LastPacketKey {
    bool seen = false;
    PacketKey key;
  };
  std::vector<LastPacketKey> lastPacketKey_;  // frmMain.LastPacketKey, by unit place
};
