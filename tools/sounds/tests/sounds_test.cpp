/*
 * Checks the sounds both as WriteAll makes them in a temporary folder and as the build leaves
 * them. CheckWav tests a file's header and length against the expected table and hands back the
 * sample bytes, which the first test also measures for loudness and compares for duplicates.
 * Another test makes folder creation fail and expects an error text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include "alert_sounds.h"

namespace {

struct Expected {
  const char* fileName;
  int ms;
};
// These lengths must match the durations given to Render in All, or the size check in CheckWav
// fails.
const Expected kSounds[] = {{"Tick.wav", 30}, {"SoftTick.wav", 40}, {"Raucous.wav", 500}, {"Chord.wav", 500},
                            {"Pop.wav", 80},  {"Ding.wav", 600},    {"Shhh.wav", 400}};

uint32_t U32(const QByteArray& bytes, int at) { return qFromLittleEndian<uint32_t>(bytes.constData() + at); }
uint16_t U16(const QByteArray& bytes, int at) { return qFromLittleEndian<uint16_t>(bytes.constData() + at); }

// Checks the file is a 16-bit PCM mono WAV of the given length; returns its sample data.
QByteArray CheckWav(const QString& path, int ms) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
  const QByteArray bytes = file.readAll();
  // The fixed offsets below need a full 44-byte header; a file that could not be opened also ends
  // here, as its bytes are empty.
  if (bytes.size() < 44) {
    ADD_FAILURE() << qPrintable(path) << " too short";
    return {};
  }
  EXPECT_EQ(bytes.left(4), "RIFF");
  EXPECT_EQ(U32(bytes, 4), uint32_t(bytes.size() - 8));
  EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32(bytes, 16), 16u);
  EXPECT_EQ(U16(bytes, 20), 1);  // PCM
  EXPECT_EQ(U16(bytes, 22), 1);  // mono
  const uint32_t rate = U32(bytes, 24);
  EXPECT_EQ(rate, uint32_t(AlertSounds::kSampleRate));
  EXPECT_EQ(U32(bytes, 28), rate * 2);
  EXPECT_EQ(U16(bytes, 32), 2);
  EXPECT_EQ(U16(bytes, 34), 16);
  EXPECT_EQ(bytes.mid(36, 4), "data");
  EXPECT_EQ(U32(bytes, 40), uint32_t(bytes.size() - 44));
  // Rounds down as Render does: 30 ms gives 661 samples, so 1322 bytes.
  EXPECT_EQ(bytes.size() - 44, int(rate) * ms / 1000 * 2) << qPrintable(path);
  return bytes.mid(44);
}

int Peak(const QByteArray& data) {
  int peak = 0;
  // Widening to int before abs keeps -32768 from overflowing; empty data gives a peak of 0.
  for (int at = 0; at + 1 < data.size(); at += 2) peak = std::max(peak, std::abs(int(int16_t(U16(data, at)))));
  return peak;
}

}  // namespace

TEST(AlertSounds, WritesSevenDistinctAudibleShortWavFiles) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("made/Alerts");
  QString error;
  ASSERT_TRUE(AlertSounds::WriteAll(folder, &error)) << qPrintable(error);
  QSet<QByteArray> contents;
  for (const Expected& sound : kSounds) {
    const QByteArray data = CheckWav(QDir(folder).filePath(sound.fileName), sound.ms);
    EXPECT_GT(Peak(data), 3000) << sound.fileName;
    EXPECT_LT(sound.ms, 1000);
    contents.insert(data);
  }
  // Sounds with identical samples would merge in the set and lower this count.
  EXPECT_EQ(contents.size(), 7);
  // Also catches extra files left in the folder.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);
}

TEST(AlertSounds, AnUnwritableFolderIsReported) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("file"));
  // Opening creates a plain file, so no folder can be made beneath that path.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  QString error;
  EXPECT_FALSE(AlertSounds::WriteAll(dir.filePath("file/Alerts"), &error));
  EXPECT_FALSE(error.isEmpty());
}

// The build puts the sounds beside the programs: <build>/Alerts and <build>/bin/Alerts.
TEST(AlertSounds, TheBuildHoldsTheAlertsFolder) {
  const QString bin = qEnvironmentVariable("WANDOREL_BIN_DIR");
  // Without the variable there is no build folder to look in, so the test is skipped rather than
  // failed.
  if (bin.isEmpty()) GTEST_SKIP() << "WANDOREL_BIN_DIR not set";
  for (const QString& folder : {bin + "/../Alerts", bin + "/Alerts"})
    for (const Expected& sound : kSounds) CheckWav(QDir(folder).filePath(sound.fileName), sound.ms);
}
