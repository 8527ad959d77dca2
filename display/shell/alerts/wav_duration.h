#pragma once
// The playing time of a PCM .wav file from its header: the "data" chunk's size over the byte
// rate of its "fmt " chunk.
#include <QString>
#include <optional>

// nullopt when the file is missing or its header cannot be read.
std::optional<int> WavDurationMs(const QString& path);
