#include "burst_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Unit {
  std::unique_ptr<UnitSession> session;
  int fd = -1;
};

// One thread's share of the units.
BurstStats RunShare(const SimulatorOptions& options, int first, int end, int64_t stopMs) {
  BurstStats stats;
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  std::vector<Unit> units;
  units.reserve(static_cast<size_t>(end - first));
  for (int i = first; i < end; ++i) {
    const UnitSpec& spec = options.units.at(i);
    Unit unit;
    unit.session = std::make_unique<UnitSession>(
        spec.unitId, spec.place, options.plan,
        TrackGenerator(options.seed + i, options.startUtc, options.secondsPerRecord), options.keys);
    unit.fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(options.portBase + spec.place - 1));
    connect(unit.fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    units.push_back(std::move(unit));
  }
  const auto send = [&](Unit& unit) {
    const QByteArray& datagram = unit.session->Packet().datagram;
    ::send(unit.fd, datagram.constData(), static_cast<size_t>(datagram.size()), 0);
    unit.session->MarkSent(NowMs());
  };
  for (size_t i = 0; i < units.size(); ++i) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = i;
    epoll_ctl(epoll, EPOLL_CTL_ADD, units[i].fd, &event);
    if (units[i].session->Start()) send(units[i]);
  }
  const int64_t start = NowMs();
  std::vector<epoll_event> ready(units.size());
  QByteArray buffer(65536, '\0');
  int64_t lastRetry = start;
  // A packet goes again only once its answer is clearly late: after the floor of the options,
  // or after three times the smoothed round trip of packets answered at their first send,
  // whichever is longer, doubled for each send of the packet so far. With thousands of units in flight the round trip
  // is the whole queue's, and a fixed timeout below it would measure the client's own resends.
  double smoothedRoundTripMs = 0;
  const auto resendAfterMs = [&] { return std::max<double>(options.ackTimeoutMs, 3 * smoothedRoundTripMs); };
  // A plan with a number of packets ends once every unit has had them acknowledged.
  const auto allDone = [&] {
    return std::all_of(units.begin(), units.end(), [](const Unit& unit) { return unit.session->Done(); });
  };
  for (int64_t now = start; now < stopMs && !(options.plan.packetCount > 0 && allDone()); now = NowMs()) {
    const int n = epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), 10);
    for (int k = 0; k < n; ++k) {
      Unit& unit = units[ready[k].data.u64];
      for (;;) {
        const ssize_t got = recv(unit.fd, buffer.data(), static_cast<size_t>(buffer.size()), 0);
        if (got < 0) break;
        if (!unit.session->InFlight()) continue;
        const qsizetype records = unit.session->Packet().fields.records.size();
        const bool firstSend = unit.session->Packet().sends == 1;
        const int64_t roundTripMs = NowMs() - unit.session->Packet().lastSendMs;
        if (unit.session->OnReply(QByteArray(buffer.constData(), got), options.anyReplyAcknowledges) !=
            UnitSession::Reply::Acknowledged)
          continue;
        ++stats.acknowledged;
        stats.records += records;
        if (firstSend) smoothedRoundTripMs += (roundTripMs - smoothedRoundTripMs) / 8;
        if (unit.session->Start()) send(unit);
      }
    }
    if (now - lastRetry >= 10) {
      lastRetry = now;
      const double timeoutMs = resendAfterMs();
      for (Unit& unit : units) {
        if (!unit.session->InFlight()) continue;
        // Each further send of a packet waits twice as long (the first wave of thousands of
        // units is answered over more than the floor, before any round trip is known).
        const int sends = std::clamp(unit.session->Packet().sends, 1, 6);
        if (now - unit.session->Packet().lastSendMs < timeoutMs * (1 << (sends - 1))) continue;
        ++stats.retransmissions;
        send(unit);
      }
    }
  }
  stats.elapsedMs = NowMs() - start;
  for (Unit& unit : units) close(unit.fd);
  close(epoll);
  return stats;
}

}  // namespace

BurstStats RunBurstClient(const SimulatorOptions& options, int threads) {
  const int count = static_cast<int>(options.units.size());
  threads = std::clamp(threads, 1, std::max(1, count));
  const int64_t stopMs = NowMs() + options.durationMs;
  std::vector<BurstStats> shares(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back(
        [&, t] { shares[t] = RunShare(options, count * t / threads, count * (t + 1) / threads, stopMs); });
  BurstStats total;
  for (int t = 0; t < threads; ++t) {
    workers[t].join();
    total.acknowledged += shares[t].acknowledged;
    total.records += shares[t].records;
    total.retransmissions += shares[t].retransmissions;
    total.elapsedMs = std::max(total.elapsedMs, shares[t].elapsedMs);
  }
  return total;
}
