/*
 * Produces a random but repeatable track. The constructor draws a starting state from the seed;
 * each call of Next then returns the current state as a record and moves position, speed, course
 * and time on. All draws come from one generator, so adding or reordering a draw changes the
 * tracks of every seed.
 */
#include "track_generator.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kUnitsPerDegree = 600000.0;
constexpr double kKnotsPerSpeedStep = 0.3;
constexpr double kMaxKnots = 70.0;
}  // namespace

// Both counts are raised to at least 1: Next divides by fixesPerSecond_ and waits for a counter to
// equal it.
TrackGenerator::TrackGenerator(uint32_t seed, QDateTime startUtc, int secondsPerRecord, int fixesPerSecond)
    : random_(seed),
      time_(std::move(startUtc)),
      secondsPerRecord_(std::max(1, secondsPerRecord)),
      fixesPerSecond_(std::max(1, fixesPerSecond)) {
  std::uniform_real_distribution<double> spread(-0.2, 0.2);
  lat_ = 45.52 + spread(random_);
  lon_ = -122.68 + spread(random_);
  knots_ = std::uniform_real_distribution<double>(0.0, 40.0)(random_);
  course_ = std::uniform_real_distribution<double>(0.0, 360.0)(random_);
}

uint32_t TrackGenerator::PackTime(const QDateTime& utc) { return PackedTime::FromDateTime(utc).Pack(); }

// Speed is capped at 511 steps, which is nine bits. Adding 360 before fmod turns a course of -10
// into 350, and % 16 folds courses just below 360 back to north.
uint16_t TrackGenerator::SpeedHeadingWord(double knots, double courseDegrees) {
  const int steps = std::clamp(static_cast<int>(std::lround(knots / kKnotsPerSpeedStep)), 0, 511);
  const int point = static_cast<int>(std::lround(std::fmod(courseDegrees + 360.0, 360.0) / 22.5)) % 16;
  return static_cast<uint16_t>(steps | kReceivedMarkBit | kNotReceivedMarkBit | (point << 12));
}

DPRecord TrackGenerator::Next() {
  DPRecord record;
  record.time = PackTime(time_);
  record.lat = static_cast<int32_t>(std::lround(lat_ * kUnitsPerDegree));
  record.lon = static_cast<int32_t>(std::lround(lon_ * kUnitsPerDegree));
  record.speedHeading = SpeedHeadingWord(knots_, course_);

  // Move on: distance in nautical miles, one minute of latitude each.
  const double miles = knots_ * secondsPerRecord_ / fixesPerSecond_ / 3600.0;
  const double radians = course_ * std::numbers::pi / 180.0;
  lat_ += miles * std::cos(radians) / 60.0;
  // A degree of longitude shrinks with the cosine of the latitude; the floor of 0.1 keeps the
  // divisor away from zero near the poles.
  lon_ += miles * std::sin(radians) / (60.0 * std::max(0.1, std::cos(lat_ * std::numbers::pi / 180.0)));
  knots_ = std::clamp(knots_ + std::normal_distribution<double>(0.0, 2.0)(random_), 0.0, kMaxKnots);
  course_ = std::fmod(course_ + std::normal_distribution<double>(0.0, 8.0)(random_) + 360.0, 360.0);
  // Time moves only after a full group: with 3 fixes, three records share a time before it
  // advances.
  if (++fixInSecond_ == fixesPerSecond_) {
    fixInSecond_ = 0;
    time_ = time_.addSecs(secondsPerRecord_);
  }
  return record;
}
