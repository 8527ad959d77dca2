#pragma once
// A plausible track for one simulated unit: a vehicle that speeds up, slows down and turns,
// one data point every few seconds, or several fixes within each second as real loggers record
// them (they share the second's time, which is all a record holds). The same seed gives the
// same track.
#include <QDateTime>
#include <random>

#include "dp_record.h"

class TrackGenerator {
 public:
  TrackGenerator(uint32_t seed, QDateTime startUtc, int secondsPerRecord, int fixesPerSecond = 1);

  DPRecord Next();

  static uint32_t PackTime(const QDateTime& utc);
  // Speed in knots and course in degrees to the SpeedHeading word; both contact marks inactive.
  static uint16_t SpeedHeadingWord(double knots, double courseDegrees);

 private:
  std::mt19937 random_;
  QDateTime time_;
  int secondsPerRecord_;
  int fixesPerSecond_;
  int fixInSecond_ = 0;
  double lat_;
  double lon_;
  double knots_;
  double course_;
};
