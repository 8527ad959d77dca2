#pragma once
// What the server link keeps between its events.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>

#include "hash_code.h"

class QTimer;
class QWidget;

struct ServerLinkState {
  QHostAddress relayAddress;
  quint16 relayPort = 2435;
  Hash::HashKeys keys;
  bool relayPromptOpen = false;  // a relay prompt is open, or its last answer was "Stop Retrying"
  unsigned generation = 0;       // one per restart; queued errors of older chains are dropped
  QList<QByteArray> lookups;     // the lookup's datagrams, sent one after another's answer
  qsizetype lookupNext = 0;
  bool sending = false;  // a failed send reports itself; the socket's error signal does not again
  // A lookup datagram is out and its answer has not come: only that first answer is acted on,
  // so copies of a reply, late ones and a flood make no further probes.
  bool awaitingReply = false;
  // The request on the data connection: its history reply is one frame per requested unit.
  bool requestSent = false;
  qsizetype replyFrames = 0;
  qint64 framesAtRequest = 0;  // the intake's frame count when the request went out
  QPointer<QWidget> notice;    // "the server closed the link", shown until the link restarts
  QTimer* lookupTimer = nullptr;
  QTimer* probeTimer = nullptr;
  QTimer* dataTimer = nullptr;
};
