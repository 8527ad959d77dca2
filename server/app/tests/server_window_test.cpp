/*
 * Runs a real core on a temporary settings folder and checks that a window told there is no tray
 * offers the commands itself. Triggering the actions must change the core, the check marks and the
 * stored setting together.
 */
#include "server_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>

#include "frm_main.h"
#include "library.h"
#include "message_sink.h"
#include "settings_store.h"
#include "test_wait.h"

namespace {

// Without a system tray (a plain X session) the window carries the tray's commands.
TEST(ServerWindowTest, WithoutATrayTheWindowCarriesTheCommands) {
  TestWait::EnsureApp<QApplication>();
  QTemporaryDir dir;
  qputenv("WANDOREL_COMMON_APPDATA", dir.path().toUtf8());
  // Records messages instead of showing them, so a failed start can be reported in the assertion
  // below.
  auto messages = std::make_shared<RecordingMessageSink>();
  SetMessageSink(messages);
  QDir().mkpath(dir.path() + "/wandorel");
  {
    // The enclosing scope closes the file, which flushes the line to disk before InitSettings
    // runs.
    QFile settings(dir.path() + "/wandorel/Registry.txt");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("\"wandorel browser~Startup~PortBase\",\"0\"\r\n");
  }
  Library::InitSettings(SettingsStore::Variant::Server);
  frmMain core({});
  ASSERT_TRUE(core.Form__Load()) << (messages->shown.isEmpty() ? "" : messages->shown[0].text.toStdString());

  ServerWindow window(core);
  window.ShowTray(false);
  const QList<QAction*>& commands = window.Commands();
  ASSERT_EQ(commands.size(), 3);
  EXPECT_EQ(commands[0]->text(), "Enable &Mobile Unit Input");
  EXPECT_EQ(commands[1]->text(), "Alert &Sound");
  EXPECT_EQ(commands[2]->text(), "&Exit");
  EXPECT_EQ(window.contextMenuPolicy(), Qt::ActionsContextMenu);
  // Pointers are compared here: both menus must hold the same actions, or their check marks could
  // drift apart.
  EXPECT_EQ(window.actions(), commands);
  const QMenuBar* bar = window.findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->menu()->actions(), commands);

  EXPECT_TRUE(commands[0]->isChecked());
  EXPECT_FALSE(commands[1]->isChecked());
  commands[1]->trigger();
  EXPECT_TRUE(core.ServerSound());
  EXPECT_TRUE(commands[1]->isChecked());
  // The default passed is the opposite of the expected value, so a setting that was not stored
  // fails the check.
  EXPECT_EQ(Library::GetStartup("Server Sound", "False"), "True");
  commands[1]->trigger();
  EXPECT_FALSE(commands[1]->isChecked());
  EXPECT_EQ(Library::GetStartup("Server Sound", "True"), "False");

  int exits = 0;
  QObject::connect(&window, &ServerWindow::ExitRequested, [&exits] { ++exits; });
  // close() delivers a close event even though this window was not shown.
  commands[2]->trigger();
  EXPECT_EQ(exits, 1);

  core.Form_Unload();
  SetMessageSink(nullptr);
  qunsetenv("WANDOREL_COMMON_APPDATA");
}

}  // namespace
