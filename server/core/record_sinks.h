#pragma once
// Seams through which the packet worker hands work to the server's links: the display link
// (live frames), the alert mail queue and the base page; plus the log writer that the links
// use in turn. The server starts with the null versions below; the program plugs the real
// links in at start-up (server/app/links_setup.cpp calls CreateServerLinks when the links
// library is built).
//
// Everything here runs on the program's one thread. No call may block for long: the worker
// waits on each of them before it answers the next unit packet.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

#include "server_state.h"

class QObject;
class QWidget;

// frmMain.WriteToLog: appends text and CR LF to "LogFile.txt" (rotated by size) and empties
// the caller's text. Never throws; a failed write is dropped, as the log is only a trace.
class LogWriter {
 public:
  virtual ~LogWriter() = default;
  virtual void WriteToLog(QString& text) = 0;
  // Between the two, lines may reach the file together in fewer writes; the file ends exactly
  // as the single writes would have left it, rotations included.
  virtual void HoldLines() {}
  virtual void ReleaseLines() {}
};

// The connected display, for live forwarding.
class LiveForwardSink {
 public:
  virtual ~LiveForwardSink() = default;
  // True when a display is connected and its last DisplayRequest names unitId (at a 12-character
  // boundary, exact case) and its window holds the packet: RequestStart <= firstUtc and
  // lastUtc < RequestEnd. The times are the packet's first and last valid record times, UTC.
  virtual bool Covers(const QString& unitId, const QDateTime& firstUtc, const QDateTime& lastUtc) = 0;
  // Sends one complete DataFrame (long HashHeader + unit ID + records, newest first).
  virtual void SendFrame(const QByteArray& frame) = 0;
};

// The alert mail ring (16 slots; a full ring drops the mail silently) and its gateway socket.
class AlertMailSink {
 public:
  virtual ~AlertMailSink() = default;
  // True when the mail could be queued (the ring was not full); sending starts on its own.
  virtual bool QueueMail(const QString& to, const QString& subject, const QString& message) = 0;
};

// The base page's field "TxtG": the fresh-position report of a partial packet.
class BasePageSink {
 public:
  virtual ~BasePageSink() = default;
  // Writes text into "TxtG" of "Form1". Gives up after a bounded time; must not hold the worker.
  virtual void WriteFreshReport(const QString& text) = 0;
};

class NullLiveForward : public LiveForwardSink {
 public:
  bool Covers(const QString&, const QDateTime&, const QDateTime&) override { return false; }
  void SendFrame(const QByteArray&) override {}
};

class NullAlertMail : public AlertMailSink {
 public:
  bool QueueMail(const QString&, const QString&, const QString&) override { return false; }
};

class NullBasePage : public BasePageSink {
 public:
  void WriteFreshReport(const QString&) override {}
};

// What the links get from start-up. The references live as long as the server.
struct LinkContext {
  const Module1& module1;     // PortBase, AlertAddress, Keys, DataFolder, TotalBias ...
  const UnitTable& units;     // UnitMacList for the relay status, ...
  LogWriter& log;             // frmMain.WriteToLog
  QObject* parent = nullptr;  // parent for sockets and timers
};

// The links as one object, made by CreateServerLinks(const LinkContext&) in the links library
// (declared in server/links/server_links.h). Start-up calls the steps in its own order; a
// step that cannot start (a port in use) throws RunError, which start-up reports and ends on.
class ServerLinks {
 public:
  virtual ~ServerLinks() = default;
  virtual LiveForwardSink& Live() = 0;
  virtual AlertMailSink& Mail() = 0;
  virtual BasePageSink& BasePage() = 0;
  virtual void OpenBasePage() {}                       // start-up step 5: navigate to about:blank, then "base.php"
  virtual void StartRelay() {}                         // step 13: bind the relay socket, first status after 1 s
  virtual void ListenDisplay() {}                      // step 14: reset port PortBase - 2, display port PortBase - 1
  virtual QWidget* BasePageView() { return nullptr; }  // shown in the window when a desktop exists
  virtual void Close() {}                              // shutdown: relay socket closed, display dropped
};

class NullServerLinks : public ServerLinks {
 public:
  LiveForwardSink& Live() override { return live_; }
  AlertMailSink& Mail() override { return mail_; }
  BasePageSink& BasePage() override { return page_; }

 private:
  NullLiveForward live_;
  NullAlertMail mail_;
  NullBasePage page_;
};
