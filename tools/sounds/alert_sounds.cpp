/*
 * Builds short alert sounds from formulas and stores them as WAV files. All pairs each file name
 * with samples from Render, which calls a wave function once per sample in time order. WriteAll
 * makes the folder, then encodes and saves the sounds one by one, stopping at the first failure.
 * Only the noise wave carries state from one sample to the next.
 */
#include "alert_sounds.h"

#include <QDir>
#include <QSaveFile>
#include <cmath>
#include <functional>

#include "wav_file.h"

namespace AlertSounds {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Samples of wave(t) for ms milliseconds; t in seconds, wave's result within -1..1.
QVector<int16_t> Render(int ms, const std::function<double(double)>& wave) {
  // Multiplying first keeps fractions of a second: 30 ms gives 22050 * 30 / 1000 = 661 samples,
  // the half sample dropped.
  const int count = kSampleRate * ms / 1000;
  QVector<int16_t> samples(count);
  for (int i = 0; i < count; ++i) {
    const double t = double(i) / kSampleRate;
    // A few milliseconds of fade at the end, so no sound stops with a crack.
    const double fade = std::min(1.0, double(count - i) / (kSampleRate * 0.004));
    const double value = std::clamp(wave(t) * fade, -1.0, 1.0);
    // After the clamp, 32000 is the largest magnitude, so the value fits int16_t.
    samples[i] = int16_t(std::lround(value * 32000));
  }
  return samples;
}

double Sine(double hz, double t) { return std::sin(kTwoPi * hz * t); }
double Square(double hz, double t) { return std::fmod(hz * t, 1.0) < 0.5 ? 1.0 : -1.0; }
double Decay(double perSecond, double t) { return std::exp(-perSecond * t); }

// Repeatable noise: the same file on every build.
std::function<double(double)> Noise() {
  // Copies of the returned function share this state, so they continue one sequence instead of
  // each restarting it.
  auto state = std::make_shared<uint32_t>(0x2545F491u);
  return [state](double) {
    *state = *state * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^23 give 0 to just under 2, shifted here to -1 to just under
    // 1.
    return double(*state >> 8) / double(1u << 23) - 1.0;
  };
}

}  // namespace

QList<Sound> All() {
  const auto noise = Noise();
  return {
      {QStringLiteral("Tick.wav"), Render(30, [](double t) { return 0.9 * Sine(2000, t) * Decay(250, t); })},
      {QStringLiteral("SoftTick.wav"), Render(40, [](double t) { return 0.35 * Sine(800, t) * Decay(150, t); })},
      {QStringLiteral("Raucous.wav"), Render(500, [](double t) { return 0.3 * (Square(150, t) + Square(157, t)); })},
      {QStringLiteral("Chord.wav"), Render(500,
                                           [](double t) {
                                             const double notes = Sine(523.25, t) + Sine(659.25, t) + Sine(783.99, t);
                                             return 0.3 * notes * Decay(4, t) * std::min(1.0, t / 0.01);
                                           })},
      {QStringLiteral("Pop.wav"), Render(80,
                                         [](double t) {
                                           // Pitch falling from 600 Hz to 150 Hz: the phase of the sweep.
                                           const double phase = 600 * t - 2812.5 * t * t;
                                           // The slope of phase is 600 - 5625 * t, which reaches
                                           // 150 at 0.08 s, so the sweep's constant depends on the
                                           // 80 ms length.
                                           return 0.8 * std::sin(kTwoPi * phase) * Decay(40, t);
                                         })},
      {QStringLiteral("Ding.wav"), Render(600,
                                          [](double t) {
                                            const double bell = Sine(1318.5, t) + 0.4 * Sine(1318.5 * 2.76, t);
                                            return 0.6 * bell * Decay(6, t);
                                          })},
      {QStringLiteral("Shhh.wav"), Render(400, [noise](double t) { return 0.4 * noise(t) * std::min(1.0, t / 0.05); })},
  };
}

bool WriteAll(const QString& folder, QString* error) {
  if (!QDir().mkpath(folder)) {
    *error = QStringLiteral("cannot make folder %1").arg(folder);
    return false;
  }
  for (const Sound& sound : All()) {
    QSaveFile file(QDir(folder).filePath(sound.fileName));
    // QSaveFile replaces the target only on commit, so a failed write leaves an older file as it
    // was; sounds already committed stay.
    if (!file.open(QIODevice::WriteOnly) || file.write(WavFile::Encode(sound.samples, kSampleRate)) < 0 ||
        !file.commit()) {
      *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
      return false;
    }
  }
  return true;
}

}  // namespace AlertSounds
