/*
 * Covers two separate things: values that persist in a settings file, and the replaceable beep
 * hook.
 */
#include "user_values.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "beeper.h"

namespace {

TEST(UserValues, KeptInTheUserConfigFolderAcrossReads) {
  QTemporaryDir dir;
  // Points the configuration folder at a temporary one, so the user's own values are not touched.
  qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
  EXPECT_EQ(GetUserValue("Main Window Handle", "0"), "0");
  SetUserValue("Main Window Handle", "12345");
  SetUserValue("a/b", "slash");
  EXPECT_EQ(GetUserValue("Main Window Handle", "0"), "12345");
  EXPECT_EQ(GetUserValue("a/b", ""), "slash");
  // Storing "a/b" must not make "a" look present.
  EXPECT_EQ(GetUserValue("a", "none"), "none");
  EXPECT_TRUE(QFile::exists(dir.path() + "/wandorel/user-values.ini"));
  qunsetenv("XDG_CONFIG_HOME");
}

TEST(Beeper, HookCatchesEveryBeep) {
  int beeps = 0;
  SetBeepHook([&] { ++beeps; });
  Beep();
  Beep();
  // The hook refers to the local counter, so it has to go before the test returns.
  SetBeepHook(nullptr);
  Beep();  // default: no hook to count it
  EXPECT_EQ(beeps, 2);
}

}  // namespace
