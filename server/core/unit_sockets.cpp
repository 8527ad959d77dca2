#include "unit_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "descriptor_budget.h"
#include "run_error.h"

namespace {

constexpr size_t kMaxDatagram = 65536;

}  // namespace

UnitSockets::UnitSockets(int portBase, const QHostAddress& address, Handler handler, QObject* parent)
    : QObject(parent), portBase_(portBase), address_(address.toIPv4Address()), handler_(std::move(handler)) {}

UnitSockets::~UnitSockets() { Close(); }

void UnitSockets::Bind(int index, int count) {
  const int port = portBase_ + index - 1;
  const auto fail = [port](const char* why) {
    return RunError(kErrPathFileAccess, QStringLiteral("Address in use: unit port %1 (%2)").arg(port).arg(why));
  };
  if (port < 1 || port > 65535) throw fail("no such port");
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
    // The sockets made so far go first: the refusal itself needs descriptors (the log line,
    // the message), and none would be left for it.
    Close();
    throw DescriptorBudget::TooFewFor(QStringLiteral("the %1 unit sockets").arg(count));
  }
  if (fd < 0) throw fail(strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(address_);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // No address sharing: a port that another program holds is an error, not a shared port.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int err = errno;
    ::close(fd);
    throw fail(strerror(err));
  }
  fds_.push_back(fd);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u32 = static_cast<uint32_t>(index);
  // A socket the readiness wait does not watch would take datagrams that are never read.
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) throw fail(strerror(errno));
}

void UnitSockets::Open(int count) {
  Close();
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) throw RunError(kErrPathFileAccess, QStringLiteral("unit sockets: %1").arg(strerror(errno)));
  for (int index = 1; index <= count; ++index) Bind(index, count);
  buffer_.resize(kMaxDatagram * kDatagramsPerEvent);
  notifier_ = std::make_unique<QSocketNotifier>(epoll_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { WS_UDP_DataArrival(); });
}

void UnitSockets::Close() {
  if (notifier_) {
    notifier_->setEnabled(false);
    // Closed from the worker (the program is ending) means from the notifier's own signal:
    // it goes once that signal has returned.
    if (busy_)
      notifier_.release()->deleteLater();
    else
      notifier_.reset();
  }
  for (const int fd : fds_) ::close(fd);
  fds_.clear();
  if (epoll_ >= 0) ::close(epoll_);
  epoll_ = -1;
}

int UnitSockets::LocalPort(int index) const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fds_.at(static_cast<size_t>(index - 1)), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(address.sin_port);
}

void UnitSockets::WS_UDP_DataArrival() {
  if (busy_) {
    // The worker is already running (a nested event loop): wait until it is idle.
    if (notifier_) notifier_->setEnabled(false);
    return;
  }
  busy_ = true;
  struct Idle {
    UnitSockets& sockets;
    ~Idle() {
      sockets.busy_ = false;
      if (sockets.notifier_) sockets.notifier_->setEnabled(true);
    }
  } idle{*this};

  epoll_event ready[64];
  const int readyCount = ::epoll_wait(epoll_, ready, 64, 0);
  std::vector<UnitArrival> batch;
  mmsghdr messages[kDatagramsPerEvent];
  iovec vectors[kDatagramsPerEvent];
  sockaddr_in senders[kDatagramsPerEvent];
  for (int r = 0; r < readyCount; ++r) {
    const int index = static_cast<int>(ready[r].data.u32);
    const int budget = std::min<int>(kDatagramsPerEvent, kDatagramsPerTurn - static_cast<int>(batch.size()));
    if (budget <= 0) break;  // the rest waits for the next turn
    if (index < 1 || index > Count()) continue;
    for (int m = 0; m < budget; ++m) {
      vectors[m] = {buffer_.data() + m * kMaxDatagram, kMaxDatagram};
      messages[m] = {};
      messages[m].msg_hdr.msg_name = &senders[m];
      messages[m].msg_hdr.msg_namelen = sizeof senders[m];
      messages[m].msg_hdr.msg_iov = &vectors[m];
      messages[m].msg_hdr.msg_iovlen = 1;
    }
    const int got = ::recvmmsg(fds_[static_cast<size_t>(index - 1)], messages, static_cast<unsigned>(budget),
                               MSG_DONTWAIT, nullptr);
    for (int m = 0; m < got; ++m)
      batch.push_back({index, QByteArray(buffer_.data() + m * kMaxDatagram, messages[m].msg_len),
                       ntohl(senders[m].sin_addr.s_addr), ntohs(senders[m].sin_port)});
  }
  if (batch.empty()) return;
  if (caption) {
    const QString sender = QHostAddress(batch.back().senderIp).toString();
    caption(sender + QLatin1Char(' ') + sender + QLatin1Char(' ') + QString::number(batch.back().senderPort) +
            QStringLiteral(" 1 Open"));
  }
  handler_(batch, [this, &batch](const std::vector<UnitAck>& acks) { Send(batch, acks); });
}

void UnitSockets::Send(const std::vector<UnitArrival>& batch, const std::vector<UnitAck>& acks) {
  // One call per socket for all of its replies.
  std::vector<const UnitAck*> order;
  order.reserve(acks.size());
  for (const UnitAck& ack : acks) order.push_back(&ack);
  const auto socketOf = [&batch](const UnitAck* ack) { return batch[static_cast<size_t>(ack->arrival)].index; };
  std::stable_sort(order.begin(), order.end(),
                   [&](const UnitAck* a, const UnitAck* b) { return socketOf(a) < socketOf(b); });
  std::vector<mmsghdr> messages(order.size());
  std::vector<iovec> vectors(order.size());
  std::vector<sockaddr_in> receivers(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const UnitArrival& arrival = batch[static_cast<size_t>(order[i]->arrival)];
    receivers[i] = {};
    receivers[i].sin_family = AF_INET;
    receivers[i].sin_addr.s_addr = htonl(arrival.senderIp);
    receivers[i].sin_port = htons(arrival.senderPort);
    vectors[i] = {const_cast<char*>(order[i]->reply.constData()), static_cast<size_t>(order[i]->reply.size())};
    messages[i] = {};
    messages[i].msg_hdr.msg_name = &receivers[i];
    messages[i].msg_hdr.msg_namelen = sizeof receivers[i];
    messages[i].msg_hdr.msg_iov = &vectors[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  for (size_t first = 0; first < order.size();) {
    const int index = socketOf(order[first]);
    size_t end = first;
    while (end < order.size() && socketOf(order[end]) == index) ++end;
    // A socket closed meanwhile (the program is ending) sends nothing; a reply that does not
    // go out is sent again when the unit repeats its packet.
    for (size_t at = first; index <= Count() && at < end;) {
      const int sent = ::sendmmsg(fds_[static_cast<size_t>(index - 1)], messages.data() + at,
                                  static_cast<unsigned>(end - at), MSG_DONTWAIT);
      if (sent <= 0) {
        if (sent < 0 && errno == EINTR) continue;
        ++at;  // that reply is dropped: the unit sends its packet again
        continue;
      }
      at += static_cast<size_t>(sent);
    }
    first = end;
  }
}
