/*
 * Serves one display at a time over two listening ports: a connection on the reset port drops the
 * current display, one on the display port becomes the current one. Received bytes gather in a
 * request buffer, and Pump hands the socket history frames, then waiting live frames, then takes
 * the next request, while the socket has room. New data, socket progress and finished planning
 * slices start Pump again. DropDisplay and ForgetRequests clear what one display leaves behind
 * before another is served.
 */
#include "display_link.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "run_error.h"

namespace {

void ListenOrThrow(QTcpServer* server, const QHostAddress& address, quint16 port) {
  if (!server->listen(address, port))
    throw RunError(kErrPathFileAccess,
                   QStringLiteral("Cannot listen on port %1: %2").arg(port).arg(server->errorString()));
}

QString RequestErrorLine(int number, const QString& description) {
  return QStringLiteral("Error 476934/%1 in frmMain.WS_Server_C.DataArrival: %2").arg(number).arg(description);
}

}  // namespace

DisplayLink::DisplayLink(QString dataFolder, Hash::HashKeys keys, LogWriter& log, QObject* parent)
    : QObject(parent),
      dataFolder_(std::move(dataFolder)),
      keys_(keys),
      log_(log),
      resetServer_(new QTcpServer(this)),
      displayServer_(new QTcpServer(this)) {
  // One display at a time: take one connection, then stop accepting (the rest wait in the backlog).
  displayServer_->setMaxPendingConnections(1);
  connect(resetServer_, &QTcpServer::newConnection, this, &DisplayLink::WS_Server_B_ConnectionRequest);
  connect(resetServer_, &QTcpServer::acceptError, this, &DisplayLink::WS_Server_B_Error);
  connect(displayServer_, &QTcpServer::newConnection, this, &DisplayLink::WS_Server_C_ConnectionRequest);
  // A failed accept also costs the connected display its link; DropDisplay then resumes accepting.
  connect(displayServer_, &QTcpServer::acceptError, this, [this] {
    DropDisplay(QStringLiteral("WS_Server_C Error #%1: %2")
                    .arg(static_cast<int>(displayServer_->serverError()))
                    .arg(displayServer_->errorString()));
  });
}

DisplayLink::~DisplayLink() { Close(); }

// A HistoryReply already under way keeps the folder and keys it was built with; the units after it
// use the new ones.
void DisplayLink::SetDataSource(QString dataFolder, Hash::HashKeys keys) {
  dataFolder_ = std::move(dataFolder);
  keys_ = keys;
}

void DisplayLink::Listen(const QHostAddress& address, quint16 resetPort, quint16 displayPort) {
  ListenOrThrow(resetServer_, address, resetPort);
  ListenOrThrow(displayServer_, address, displayPort);
}

quint16 DisplayLink::ResetPort() const { return resetServer_->serverPort(); }
quint16 DisplayLink::DisplayPort() const { return displayServer_->serverPort(); }

bool DisplayLink::DisplayConnected() const { return display_ && display_->state() == QAbstractSocket::ConnectedState; }

void DisplayLink::Close() {
  if (display_) {
    // Cutting the signals first keeps abort() from calling this object's handlers during the
    // close. The QPointer turns null by itself when the socket is deleted.
    display_->disconnect(this);
    display_->abort();
    delete display_;
  }
  resetServer_->close();
  displayServer_->close();
}

void DisplayLink::Log(QString text) { log_.WriteToLog(text); }

void DisplayLink::WS_Server_B_ConnectionRequest() {
  // The probe itself is never served: close it and listen again.
  while (QTcpSocket* probe = resetServer_->nextPendingConnection()) {
    probe->abort();
    probe->deleteLater();
  }
  DropDisplay(QString());
}

void DisplayLink::WS_Server_B_Error() {
  Log(QStringLiteral("WS_Server_B Error #%1: %2")
          .arg(static_cast<int>(resetServer_->serverError()))
          .arg(resetServer_->errorString()));
  resetServer_->resumeAccepting();  // the server paused itself on the error
  DropDisplay(QString());
}

void DisplayLink::WS_Server_C_ConnectionRequest() {
  // Pausing stops further accepts only after the current round: displays that waited in the
  // backlog while the port was paused all come in at once after a reset. The newest wins, as
  // it would by its own reset a moment later; the older ones are closed.
  while (QTcpSocket* socket = displayServer_->nextPendingConnection()) {
    // The port now stays paused until DropDisplay resumes it; a display that closes cleanly does
    // not reopen it.
    displayServer_->pauseAccepting();
    if (QTcpSocket* older = display_) {
      display_ = nullptr;
      older->disconnect(this);
      older->abort();
      older->deleteLater();
    }
    display_ = socket;
    // Requests and frames meant for the older display must not reach the new one, which starts
    // with an empty buffer.
    ForgetRequests();
    connect(socket, &QTcpSocket::readyRead, this, &DisplayLink::WS_Server_C_DataArrival);
    connect(socket, &QTcpSocket::bytesWritten, this, &DisplayLink::Pump);
    connect(socket, &QTcpSocket::errorOccurred, this, &DisplayLink::WS_Server_C_Error);
  }
  emit CaptionChanged(QStringLiteral("Wandorel Display Connection Accepted"));
}

void DisplayLink::WS_Server_C_Error() {
  QTcpSocket* socket = display_;
  if (!socket) return;
  // A close counts as clean only when nothing is owed: a single live frame still waiting makes it
  // a logged drop, which opens the port again.
  const bool allSent = socket->bytesToWrite() == 0 && !ReplyInProgress() && liveWaiting_.isEmpty();
  if (socket->error() == QAbstractSocket::RemoteHostClosedError && allSent) {
    // The display closed its end: live forwarding stops, and the port waits for the next
    // reset, as a display always connects there first.
    socket->disconnect(this);
    socket->deleteLater();
    display_ = nullptr;
    ForgetRequests();
    return;
  }
  DropDisplay(
      QStringLiteral("WS_Server_C Error #%1: %2").arg(static_cast<int>(socket->error())).arg(socket->errorString()));
}

void DisplayLink::DropDisplay(const QString& logLine) {
  if (!logLine.isEmpty()) Log(logLine);
  if (display_) {
    QTcpSocket* socket = display_;
    // Cleared before the abort, so that a Pump loop in which the drop happens sees display_ differ
    // from its socket and ends.
    display_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  ForgetRequests();
  displayServer_->resumeAccepting();
}

// sliceQueued_ and pumping_ are left alone: a queued slice still runs and resets its own flag, and
// so does a running Pump.
void DisplayLink::ForgetRequests() {
  buffer_.Clear();
  haveRequest_ = false;
  replyUnits_.clear();
  replyNext_ = 0;
  reply_.reset();
  liveWaiting_.clear();
  liveWaitingBytes_ = 0;
}

void DisplayLink::WS_Server_C_DataArrival() {
  QTcpSocket* socket = display_;
  if (!socket) return;
  if (!buffer_.Append(socket->readAll())) {
    DropDisplay(
        RequestErrorLine(kErrOverflow, QStringLiteral("request longer than %1 bytes").arg(RequestBuffer::kMaxBytes)));
    return;
  }
  Pump();
}

void DisplayLink::Pump() {
  // A signal raised inside the loop can call Pump again. The nested call returns at once, and the
  // outer loop picks up the changed state on its next round.
  if (pumping_) return;
  pumping_ = true;
  QTcpSocket* const socket = display_;
  qint64 replyBytes = 0;  // this turn's share of a long reply; the socket's next progress goes on
  // The socket is remembered because a write inside the loop can drop the display. At 4 MiB unsent
  // the loop stops, and bytesWritten starts it again.
  while (socket && display_ == socket && socket->bytesToWrite() < kWriteHighWater) {
    // Yields after 1 MiB of reply only while bytes are unsent, because only then will bytesWritten
    // call Pump again.
    if (reply_ && replyBytes >= kReplyBytesPerTurn && socket->bytesToWrite() > 0) break;
    if (reply_) {
      if (!reply_->Planned()) {
        PlanSlice();
        if (!reply_ || !reply_->Planned()) break;  // goes on after the next turn of the event loop
      }
      QString problem;
      // The size asked for also respects the room left: with 3.5 MiB unsent it is 0.5 MiB. Next()
      // adds whole hours, so a piece can run somewhat over.
      const QByteArray piece =
          reply_->Next(qMin(kReplyBytesPerTurn, kWriteHighWater - socket->bytesToWrite()), &problem);
      replyBytes += piece.size();
      if (!piece.isEmpty()) Write(piece);
      if (!problem.isEmpty()) {
        DropDisplay(problem);
        break;
      }
      // Write may have dropped the display and reset reply_, hence the null check.
      if (reply_ && reply_->Done()) reply_.reset();
    } else if (replyNext_ < replyUnits_.size()) {
      reply_ =
          std::make_unique<HistoryReply>(dataFolder_, replyUnits_.at(replyNext_++), requestStart_, requestEnd_, keys_);
      // With the list cleared after its last unit, reply_ alone tells ReplyInProgress that the
      // reply still runs.
      if (replyNext_ == replyUnits_.size()) {
        replyUnits_.clear();
        replyNext_ = 0;
      }
    } else if (!liveWaiting_.isEmpty()) {
      const QByteArray frame = liveWaiting_.takeFirst();
      liveWaitingBytes_ -= frame.size();
      Write(frame);
    } else {
      RequestBuffer::Result next = buffer_.Next();
      if (next.status == RequestBuffer::Status::NeedMore) break;
      if (next.status == RequestBuffer::Status::BadRequest) {
        DropDisplay(RequestErrorLine(13, next.problem));
        break;
      }
      // Nothing is written yet: the next round of the loop creates the first unit's HistoryReply.
      ServeRequest(next.request);
    }
  }
  pumping_ = false;
}

void DisplayLink::PlanSlice() {
  // A queued slice may find its reply dropped, or a newer one in its place, so it works on
  // whatever reply_ holds now.
  if (!reply_ || reply_->Planned()) return;
  QStringList problems;
  reply_->Plan(kPlanSliceMs, &problems);
  for (QString& problem : problems) Log(problem);
  if (reply_->Planned() || sliceQueued_) return;
  // The units' datagrams and the timers get their turn before the next slice.
  sliceQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        sliceQueued_ = false;
        PlanSlice();
        // Pump left its loop when the plan was unfinished, so the slice that completes it must
        // start Pump again.
        if (reply_ && reply_->Planned()) Pump();
      },
      Qt::QueuedConnection);
}

void DisplayLink::ServeRequest(const DisplayRequest& request) {
  replyUnits_ = request.UnitIds();
  replyNext_ = 0;
  requestIds_ = request.ids;
  requestStart_ = request.start;
  requestEnd_ = request.end;
  haveRequest_ = true;
}

// With two units requested, the second is found at position 12 and counts; a match at position 5
// straddles both IDs and does not. The end is exclusive here: lastUtc equal to requestEnd_ is not
// covered.
bool DisplayLink::Covers(const QString& unitId, const QDateTime& firstUtc, const QDateTime& lastUtc) {
  if (!DisplayConnected() || !haveRequest_ || unitId.isEmpty()) return false;
  const qsizetype p = requestIds_.indexOf(unitId);  // first occurrence, exact case
  if (p < 0 || p % 12 != 0) return false;
  return requestStart_ <= firstUtc && lastUtc < requestEnd_;
}

void DisplayLink::SendFrame(const QByteArray& frame) {
  if (!DisplayConnected()) return;
  // Behind the rest of a history reply, or behind what the display has not read yet.
  if (ReplyInProgress() || !liveWaiting_.isEmpty() || display_->bytesToWrite() >= kWriteHighWater) {
    // The new frame counts towards the 64 MiB bound; when it would pass it, the frame is discarded
    // along with the display.
    if (liveWaitingBytes_ + frame.size() > kMaxLiveWaiting) {
      DropDisplay(QStringLiteral("WS_Server_C Error #%1: the display has not read %2 bytes of live frames")
                      .arg(kErrOverflow)
                      .arg(liveWaitingBytes_ + display_->bytesToWrite()));
      return;
    }
    liveWaiting_.append(frame);
    liveWaitingBytes_ += frame.size();
    return;
  }
  // Reached only with no reply or live frame ahead, so the order of frames holds.
  Write(frame);
}

// Needs a connected display. A short write would leave a torn frame in the stream, so it drops the
// link, and display_ may be null afterwards.
void DisplayLink::Write(const QByteArray& frame) {
  if (display_->write(frame) != frame.size())
    DropDisplay(QStringLiteral("WS_Server_C Error #%1: %2")
                    .arg(static_cast<int>(display_->error()))
                    .arg(display_->errorString()));
}
