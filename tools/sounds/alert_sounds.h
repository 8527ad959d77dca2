#pragma once
// The alert sounds of the programs' "Alerts" folder, made here rather than shipped.
#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>

namespace AlertSounds {

constexpr int kSampleRate = 22050;

struct Sound {
  QString fileName;  // e.g. "Tick.wav"
  QVector<int16_t> samples;
};

// Tick, SoftTick, Raucous, Chord, Pop, Ding and Shhh.
QList<Sound> All();

// Writes every sound into folder (made when missing); on failure returns false with the reason.
bool WriteAll(const QString& folder, QString* error);

}  // namespace AlertSounds
