#pragma once
// What the server link keeps between its events.
#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include "hash_code.h"

class QTimer;

struct ServerLinkState {
  QHostAddress relayAddress;
  quint16 relayPort = 2435;
  Hash::HashKeys keys;
  bool relayPromptOpen = false;  // a relay prompt is open, or its last answer was "Stop Retrying"
  unsigned generation = 0;       // one per restart; queued errors of older chains are dropped
  QList<QByteArray> lookups;     // the lookup's datagrams, sent one after another's answer
  qsizetype lookupNext = 0;
  bool sending = false;  // a failed send reports itself; the socket's error signal does not again
  QTimer* lookupTimer = nullptr;
  QTimer* probeTimer = nullptr;
  QTimer* dataTimer = nullptr;
};
