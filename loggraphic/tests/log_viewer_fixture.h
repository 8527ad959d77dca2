/*
 * Gives a test its own data folder, settings and message recorder, and undoes the process-wide
 * changes afterwards. SetUp points the environment variable at the folder before InitSettings
 * runs, so the settings are opened with that folder already in force. A test then writes its input
 * files, calls the code under test, and looks at messages_ and fatalExits_.
 */
#pragma once
// A temporary common data folder with a "Registry.txt" and packet maps written by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "library.h"
#include "message_sink.h"
#include "packet_map_file.h"
#include "settings_store.h"
#include "test_gui_app.h"

class LogViewerFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestWait::EnsureGuiApp(); }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("WANDOREL_COMMON_APPDATA", dir_.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(DataPath()));
    messages_ = std::make_shared<RecordingMessageSink>();
    SetMessageSink(messages_);
    // The hook holds this fixture's address, so TearDown must clear it before the fixture is
    // destroyed.
    Library::SetFatalExitHook([this](int code) { fatalExits_.push_back(code); });
    Library::InitSettings(SettingsStore::Variant::Display);
  }

  void TearDown() override {
    Library::SetFatalExitHook(nullptr);
    SetMessageSink(nullptr);
    qunsetenv("WANDOREL_COMMON_APPDATA");
  }

  QString DataPath() const { return dir_.path() + "/wandorel/Data"; }

  // Replaces the whole settings file with one entry; its folder exists because SetUp made the Data
  // folder beneath it.
  void WriteMobileUnits(const QString& value) {
    QFile file(dir_.path() + "/wandorel/Registry.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"wandorel browser~Startup~Mobile Units\",\"" + value.toLatin1() + "\"\r\n");
  }

  void WritePacketMap(const QString& unitId, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(PacketMapFolder(DataPath(), unitId)));
    QFile file(PacketMapPath(DataPath(), unitId));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  // A file that cannot be opened gives the same empty result as an empty file.
  QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A full-length map of "not received" with some packets set.
  static QByteArray Map(std::initializer_list<std::pair<int, uint8_t>> marks = {}) {
    QByteArray bytes(kPacketMapSize, kDispositionUnset);
    for (auto [packetNo, disposition] : marks) bytes[packetNo] = char(disposition);
    return bytes;
  }

  QTemporaryDir dir_;
  std::shared_ptr<RecordingMessageSink> messages_;
  std::vector<int> fatalExits_;
};
