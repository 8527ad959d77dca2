#pragma once
// What the relay knows: per data server (keyed by the address its status came from) the units
// it serves and when it last reported. A server that stops reporting drops out after expiryMs.
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "relay_messages.h"

class RelayTable {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, monotonic

  RelayTable(int64_t expiryMs, Clock clock);

  // Records a status; returns false when the table is full of other live servers.
  bool Update(const RelayTarget& server, const RelayStatusInfo& status);

  // The live servers that hold any of the IDs (letter case ignored): the server holding the
  // most of them first, newest report first among equals; each with its address and the port
  // of the first requested unit it holds.
  QList<RelayTarget> Lookup(const QStringList& unitIds);

  struct Entry {
    RelayTarget server;
    RelayStatusInfo status;
    int64_t lastSeenMs = 0;
  };
  QList<Entry> LiveEntries();

  static constexpr int kMaxServers = 4096;
  static constexpr int kMaxReplyGroups = 16;

 private:
  void DropExpired();
  static QString Key(const RelayTarget& server);

  int64_t expiryMs_;
  Clock clock_;
  QHash<QString, Entry> entries_;
};
