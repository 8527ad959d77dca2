#include "relay_table.h"

#include <algorithm>

RelayTable::RelayTable(int64_t expiryMs, Clock clock) : expiryMs_(expiryMs), clock_(std::move(clock)) {}

QString RelayTable::Key(const RelayTarget& server) {
  return server.address.toString() + ':' + QString::number(server.port);
}

void RelayTable::DropExpired() {
  const int64_t now = clock_();
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (now - it->lastSeenMs >= expiryMs_)
      it = entries_.erase(it);
    else
      ++it;
  }
}

bool RelayTable::Update(const RelayTarget& server, const RelayStatusInfo& status) {
  DropExpired();
  const QString key = Key(server);
  if (!entries_.contains(key) && entries_.size() >= kMaxServers) return false;
  entries_.insert(key, Entry{server, status, clock_()});
  return true;
}

QList<RelayTable::Entry> RelayTable::LiveEntries() {
  DropExpired();
  return entries_.values();
}

QList<RelayTarget> RelayTable::Lookup(const QStringList& unitIds) {
  struct Match {
    RelayTarget target;
    int count = 0;
    int64_t lastSeenMs = 0;
  };
  QList<Match> matches;
  for (const Entry& entry : LiveEntries()) {
    Match match{entry.server, 0, entry.lastSeenMs};
    for (const QString& wanted : unitIds) {
      for (const RelayUnit& unit : entry.status.units) {
        if (unit.unitId.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (match.count++ == 0) match.target.port = unit.port;
        break;
      }
    }
    if (match.count > 0) matches.append(match);
  }
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return a.count != b.count ? a.count > b.count : a.lastSeenMs > b.lastSeenMs;
  });
  QList<RelayTarget> targets;
  for (const Match& match : matches.first(std::min<qsizetype>(matches.size(), kMaxReplyGroups)))
    targets.append(match.target);
  return targets;
}
