/*
 * Gives each test a folder of its own by pointing environment variables at it, and puts shown
 * messages and exit codes where the test can inspect them. SetUp installs all of this and TearDown
 * takes it back, so nothing leaks into the next test.
 */
#pragma once
// Test fixture: a temporary common application-data folder (and key file), a message recorder
// and a fatal-exit hook that records instead of ending the test program.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "library.h"
#include "message_sink.h"

class TempAppData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("WANDOREL_COMMON_APPDATA", dir_.path().toLocal8Bit());
    qputenv("WANDOREL_KEY_FILE", (dir_.path() + "/secret.key").toLocal8Bit());
    messages_ = std::make_shared<RecordingMessageSink>();
    SetMessageSink(messages_);
    Library::SetFatalExitHook([this](int code) { exitCodes_.push_back(code); });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it must go before the object does.
    Library::SetFatalExitHook(nullptr);
    SetMessageSink(nullptr);
    qunsetenv("WANDOREL_COMMON_APPDATA");
    qunsetenv("WANDOREL_KEY_FILE");
  }

  QString Path(const QString& name) const { return dir_.path() + "/" + name; }
  // A missing file and an empty one both give an empty array.
  QByteArray ReadBytes(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteBytes(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(Path(name)).path());
    QFile f(Path(name));
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir dir_;
  std::shared_ptr<RecordingMessageSink> messages_;
  std::vector<int> exitCodes_;
};
