#pragma once
// What the relay knows: per data server (keyed by the address its statuses come from) the units
// it serves and when it last reported them. A status holds at most 255 units, so a larger server
// reports in several; each is kept on its own, keyed by the port of its first unit, and each
// drops out expiryMs after it was last renewed. So a lookup finds every unit of a large server,
// and a unit that a server no longer reports is forgotten once the status that held it expires.
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "relay_messages.h"

class RelayTable {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, monotonic

  RelayTable(int64_t expiryMs, Clock clock);

  // Records a status; returns false when the table is full of other live servers or statuses.
  bool Update(const RelayTarget& server, const RelayStatusInfo& status);

  // The live servers that hold any of the IDs (letter case ignored), counting all the statuses
  // of each: the server holding the most of them first, newest report first among equals; each
  // with its address and the port of the first requested unit it holds.
  QList<RelayTarget> Lookup(const QStringList& unitIds);

  struct Entry {
    RelayTarget server;
    RelayStatusInfo status;
    int64_t lastSeenMs = 0;
  };
  QList<Entry> LiveEntries();  // one for every live status

  static constexpr int kMaxServers = 4096;
  // 9,999 units take 40 statuses; room for a server whose unit ports moved while the statuses
  // of the old ports are still live.
  static constexpr int kMaxStatusesPerServer = 80;
  static constexpr int kMaxReplyGroups = 16;

 private:
  struct Server {
    RelayTarget address;
    QMap<int, Entry> statuses;  // by the port of the status's first unit; -1 for a unit-less one
  };

  void DropExpired();
  static QString Key(const RelayTarget& server);

  int64_t expiryMs_;
  Clock clock_;
  QHash<QString, Server> servers_;
};
