/*
 * Limits the notices per unit and per window, and counts what it holds back. Packets at 0, 10, 20
 * and 61 s from one unit give a notice, two silent counts, then a notice that mentions 2 more
 * packets.
 */
#include "unknown_unit_notices.h"

#include <chrono>

UnknownUnitNotices::UnknownUnitNotices(std::function<qint64()> nowMs) : nowMs_(std::move(nowMs)) {
  if (!nowMs_)
    nowMs_ = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  windowStart_ = nowMs_();
}

std::optional<QString> UnknownUnitNotices::Take(const QByteArray& unitBytes, const QString& line) {
  const qint64 now = nowMs_();
  if (now - windowStart_ >= kWindowMs) {
    windowStart_ = now;
    toldInWindow_ = 0;
    // Units told a minute ago and silent since, or told long ago, are forgotten, so the table
    // stays small whatever unit IDs come.
    for (auto it = told_.begin(); it != told_.end();) {
      const qint64 age = now - it->atMs;
      // A unit with unsaid packets is kept past one window so its own notice can still report
      // them; after ten windows its count moves to the shared total.
      if ((age >= kWindowMs && it->unsaid == 0) || age >= 10 * kWindowMs) {
        unsaidOthers_ += it->unsaid;
        it = told_.erase(it);
      } else {
        ++it;
      }
    }
  }
  auto it = told_.find(unitBytes);
  if (it != told_.end() && now - it->atMs < kWindowMs) {
    ++it->unsaid;
    return std::nullopt;
  }
  if (toldInWindow_ >= kUnitsPerMinute) {
    // A unit without an entry gets none here, so at most 16 entries are added per window.
    if (it != told_.end())
      ++it->unsaid;
    else
      ++unsaidOthers_;
    return std::nullopt;
  }
  ++toldInWindow_;
  QString text = line;
  const int unsaid = it != told_.end() ? it->unsaid : 0;
  if (unsaid > 0) text += QStringLiteral("\r\n(%1 more packets of this unit not shown)").arg(unsaid);
  if (unsaidOthers_ > 0) text += QStringLiteral("\r\n(%1 packets of other unknown units not shown)").arg(unsaidOthers_);
  unsaidOthers_ = 0;
  told_.insert(unitBytes, Told{now, 0});
  return text;
}
