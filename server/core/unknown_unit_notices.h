#pragma once
// Which "MAC Address not recognized" notices reach the operator. Anyone can frame a packet for
// a unit that is not listed, so a flood of them must not flood the output: each unknown unit
// is told at most once a minute, with the number of its packets left unsaid since, and at most
// kUnitsPerMinute units a minute are told at all (their packets are counted all the same).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class UnknownUnitNotices {
 public:
  static constexpr qint64 kWindowMs = 60000;
  static constexpr int kUnitsPerMinute = 16;

  // nowMs: a monotonic clock in milliseconds (null: the steady clock).
  explicit UnknownUnitNotices(std::function<qint64()> nowMs = {});

  // The notice to show for this packet's refusal line, or nothing while the unit was told
  // less than a minute ago.
  std::optional<QString> Take(const QByteArray& unitBytes, const QString& line);

 private:
  struct Told {
    qint64 atMs = 0;
    int unsaid = 0;
  };
  std::function<qint64()> nowMs_;
  qint64 windowStart_ = 0;
  int toldInWindow_ = 0;
  int unsaidOthers_ = 0;  // packets of units past the window's limit
  QHash<QByteArray, Told> told_;
};
