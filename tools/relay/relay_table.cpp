/*
 * Stores the latest statuses of each data server and ranks the servers that hold the units of a
 * lookup. Update, LiveEntries and Lookup each drop expired statuses first, so no timer is needed
 * and old units do not count. A server goes with its last status, which frees its place under
 * kMaxServers.
 */
#include "relay_table.h"

#include <algorithm>

RelayTable::RelayTable(int64_t expiryMs, Clock clock) : expiryMs_(expiryMs), clock_(std::move(clock)) {}

QString RelayTable::Key(const RelayTarget& server) {
  return server.address.toString() + ':' + QString::number(server.port);
}

void RelayTable::DropExpired() {
  const int64_t now = clock_();
  for (auto server = servers_.begin(); server != servers_.end();) {
    for (auto it = server->statuses.begin(); it != server->statuses.end();) {
      // With an expiry of 180000, a status seen at 1000 still counts at 180999 and is dropped at
      // 181000.
      if (now - it->lastSeenMs >= expiryMs_)
        it = server->statuses.erase(it);
      else
        ++it;
    }
    if (server->statuses.isEmpty())
      server = servers_.erase(server);
    else
      ++server;
  }
}

bool RelayTable::Update(const RelayTarget& server, const RelayStatusInfo& status) {
  DropExpired();
  const QString key = Key(server);
  // -1 cannot collide with a port, so a status without units has a key of its own.
  const int firstPort = status.units.isEmpty() ? -1 : status.units.first().port;
  // The limits stop new servers and new first ports only; a renewal passes even when the table is
  // full. constFind adds nothing, so a refused server leaves no empty entry behind.
  const auto known = servers_.constFind(key);
  if (known == servers_.cend()) {
    if (servers_.size() >= kMaxServers) return false;
  } else if (!known->statuses.contains(firstPort) && known->statuses.size() >= kMaxStatusesPerServer) {
    return false;
  }
  Server& entry = servers_[key];
  entry.address = server;
  // Replaces the whole status under that port, so units absent from the new one are forgotten at
  // once.
  entry.statuses.insert(firstPort, Entry{server, status, clock_()});
  return true;
}

QList<RelayTable::Entry> RelayTable::LiveEntries() {
  DropExpired();
  QList<Entry> entries;
  for (const Server& server : std::as_const(servers_)) entries += server.statuses.values();
  return entries;
}

QList<RelayTarget> RelayTable::Lookup(const QStringList& unitIds) {
  DropExpired();
  QHash<QString, int> wanted;  // upper-case ID -> its first place in the request
  // Runs backwards so that the first place of a repeated ID is written last and stays: A, B, A
  // gives A 0 and B 1.
  for (int i = unitIds.size() - 1; i >= 0; --i) wanted.insert(unitIds[i].toUpper(), i);
  struct Held {
    quint16 port = 0;
    int64_t seenMs = 0;
  };
  struct Match {
    RelayTarget target;
    int count = 0;
    int64_t lastSeenMs = 0;
  };
  QList<Match> matches;
  for (const Server& server : std::as_const(servers_)) {
    // Place in the request -> the unit's port in the newest status that holds it.
    QHash<int, Held> held;
    int64_t lastSeenMs = 0;
    for (const Entry& entry : server.statuses) {
      lastSeenMs = std::max(lastSeenMs, entry.lastSeenMs);
      for (const RelayUnit& unit : entry.status.units) {
        const auto place = wanted.constFind(unit.unitId.toUpper());
        if (place == wanted.cend()) continue;
        Held& h = held[*place];
        // A unit found in two statuses counts once, with the port of the newer. The <= also lets a
        // status seen at time 0 replace the fresh default.
        if (h.seenMs <= entry.lastSeenMs) h = {unit.port, entry.lastSeenMs};
      }
    }
    if (held.isEmpty()) continue;
    const int first = *std::min_element(held.keyBegin(), held.keyEnd());
    matches.append({RelayTarget{server.address.address, held.value(first).port}, int(held.size()), lastSeenMs});
  }
  // Count outranks age: an older server with three of the units comes before a newer one with two.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return a.count != b.count ? a.count > b.count : a.lastSeenMs > b.lastSeenMs;
  });
  QList<RelayTarget> targets;
  for (const Match& match : matches.first(std::min<qsizetype>(matches.size(), kMaxReplyGroups)))
    targets.append(match.target);
  return targets;
}
