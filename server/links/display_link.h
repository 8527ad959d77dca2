#pragma once
// The display link: one display at a time over TCP.
//  - reset port (PortBase - 2, WS_Server_B): a connection there drops the current display
//    and opens the display port again; it is closed at once and nothing is sent on it.
//  - display port (PortBase - 1, WS_Server_C): a display connects and sends DisplayRequests
//    (display_request.h); each is answered with one DataFrame per requested unit, in request
//    order, even an empty one (history reply); then live DataFrames follow on the connection.
// While a display is connected the display port's listener only pauses accepting: a display
// that connects to the reset port and at once to the display port waits in the backlog and
// is taken when the reset has dropped the old display (of several waiting, the newest).
// Replies are handed to the socket as the display reads them: a request is served once the
// frames before it are on their way, and each unit's frame is planned (counted and hashed) in
// slices of a few milliseconds, then read from the files again piece by piece
// (history_reply.h). A display that asks for decades, or reads slowly, therefore costs the
// server a small, bounded amount of memory, and the units are answered between the slices.
#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "display_request.h"
#include "hash_code.h"
#include "history_reply.h"
#include "record_sinks.h"

class QTcpServer;
class QTcpSocket;

class DisplayLink : public QObject, public LiveForwardSink {
  Q_OBJECT
 public:
  DisplayLink(QString dataFolder, Hash::HashKeys keys, LogWriter& log, QObject* parent = nullptr);
  ~DisplayLink() override;

  // Where the history reply reads from and how frames are hashed, when start-up knows them.
  void SetDataSource(QString dataFolder, Hash::HashKeys keys);

  // Listens on both ports (0 picks a free port). Throws RunError when a port cannot be bound.
  void Listen(const QHostAddress& address, quint16 resetPort, quint16 displayPort);
  quint16 ResetPort() const;
  quint16 DisplayPort() const;
  bool DisplayConnected() const;
  void Close();

  // LiveForwardSink
  bool Covers(const QString& unitId, const QDateTime& firstUtc, const QDateTime& lastUtc) override;
  void SendFrame(const QByteArray& frame) override;

 signals:
  void CaptionChanged(const QString& caption);

 public:
  static constexpr qint64 kWriteHighWater = 4 << 20;
  static constexpr qint64 kMaxLiveWaiting = 64 << 20;    // live frames behind an unread backlog
  static constexpr qint64 kPlanSliceMs = 4;              // planning a reply, between turns of the event loop
  static constexpr qint64 kReplyBytesPerTurn = 1 << 20;  // sending it, between turns of the event loop

 private:
  void WS_Server_B_ConnectionRequest();
  void WS_Server_B_Error();
  void WS_Server_C_ConnectionRequest();
  void WS_Server_C_DataArrival();
  void WS_Server_C_Error();
  // Hands frames to the socket while it holds less than kWriteHighWater bytes: the rest of
  // the reply, then waiting live frames, then the next complete request of the buffer.
  void Pump();
  void ServeRequest(const DisplayRequest& request);
  bool ReplyInProgress() const { return reply_ || replyNext_ < replyUnits_.size(); }
  void PlanSlice();
  void Write(const QByteArray& frame);
  void ForgetRequests();
  // Drops the display (logging why when a reason is given) and opens the display port again.
  void DropDisplay(const QString& logLine);
  void Log(QString text);

  QString dataFolder_;
  Hash::HashKeys keys_;
  LogWriter& log_;
  QTcpServer* resetServer_;       // WS_Server_B
  QTcpServer* displayServer_;     // WS_Server_C, listening
  QPointer<QTcpSocket> display_;  // WS_Server_C, connected
  RequestBuffer buffer_;
  // Module1.RequestIDs, RequestStart, RequestEnd of the last request served to this display.
  bool haveRequest_ = false;
  QString requestIds_;
  QDateTime requestStart_;
  QDateTime requestEnd_;
  // The history reply being handed out: one frame per requested unit, in request order.
  QStringList replyUnits_;
  qsizetype replyNext_ = 0;
  std::unique_ptr<HistoryReply> reply_;  // the frame of the unit before replyNext_
  bool sliceQueued_ = false;
  QList<QByteArray> liveWaiting_;
  qint64 liveWaitingBytes_ = 0;
  bool pumping_ = false;
};
