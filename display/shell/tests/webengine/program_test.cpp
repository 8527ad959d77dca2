// The real display program: one copy at a time, a clean end on SIGTERM, and what its window
// shows once the map page has started.
#include <QImage>
#include <QProcess>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <iostream>

#include "display_fixture.h"
#include "program_runner.h"

namespace {

// Runs the display program as a separate process and judges it from outside, by its exit status,
// its stderr text, the settings it stores and a picture it saves. Each test prepares settings or
// folders, takes an environment from a ProgramRunner on the fixture's folder, starts the program
// with it and waits with a time limit. Checks on a finished process come after an asserted wait,
// since an exit code means nothing while the process still runs.
class ProgramTest : public DisplayFixture {
 protected:
  bool WaitUntilUp() {
    // A missing file has size 0, so neither an absent nor an empty file counts as up.
    return TestWait::Until([this] { return QFile(Path("config/wandorel/user-values.ini")).size() > 0; });
  }
};

TEST_F(ProgramTest, OneCopyAtATimeAndANewOneAfterAKill) {
  WriteSettings(
      {{"Demo Mode", "False"}, {"Mobile Units", "X000000000001A~"}, {"Web Site", "127.0.0.1:9"}, {"WindowState", "1"}});
  ProgramRunner runner(dir_.path());
  const QProcessEnvironment env = runner.Environment();

  auto first = runner.StartDisplay(env);
  ASSERT_TRUE(WaitUntilUp()) << first->readAllStandardError().toStdString();

  auto second = runner.StartDisplay(env);
  ASSERT_TRUE(second->waitForFinished(30000));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(second->readAllStandardError().contains(
      "There is already a copy of Wandorel running; a new one will not be created"));
  // The refused start must leave the running copy untouched.
  EXPECT_EQ(first->state(), QProcess::Running);

  ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
  // SIGKILL cannot be caught, so the first copy had no chance to clean up after itself, and the
  // third start has to cope with what it left.
  first->waitForFinished(10000);

  // The first copy's file would satisfy WaitUntilUp at once, before the third copy had come up.
  QFile::remove(Path("config/wandorel/user-values.ini"));
  auto third = runner.StartDisplay(env);
  ASSERT_TRUE(WaitUntilUp()) << third->readAllStandardError().toStdString();
  EXPECT_FALSE(third->waitForFinished(1000));  // it runs
  ::kill(static_cast<pid_t>(third->processId()), SIGTERM);
  ASSERT_TRUE(third->waitForFinished(30000));
  // An unhandled SIGTERM would give CrashExit here, so this shows that the program ended through
  // its own exit.
  EXPECT_EQ(third->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(third->exitCode(), 0);
  EXPECT_EQ(StoredSetting("WindowState"), "0");  // the shutdown ran: "1" opens normal
}

TEST_F(ProgramTest, ScreenshotOfTheNormalWindow) {
  ProgramRunner runner(dir_.path());
  const QString site = runner.StartSite();
  WriteSettings({{"WindowState", "0"},
                 {"WindowPos_L", "0"},
                 {"WindowPos_T", "0"},
                 {"WindowPos_W", "760"},
                 {"WindowPos_H", "540"},
                 {"Web Site", site}});
  QProcessEnvironment env = runner.Environment();
  const QString shot = Path("shot.png");
  // No signal is sent in this test: with this variable set the program must save the picture and
  // end by itself.
  env.insert("WANDOREL_SCREENSHOT", shot);
  auto program = runner.StartDisplay(env);
  ASSERT_TRUE(program->waitForFinished(60000));
  ASSERT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();

  // A missing or unreadable picture gives a null image, which the size check stops before a pixel
  // is read.
  const QImage image = QImage(shot).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(760, 540));
  const QRgb blue = qRgb(0, 0, 255), navy = qRgb(0, 0, 128), black = qRgb(0, 0, 0);
  for (const QPoint& edge : {QPoint(0, 100), QPoint(759, 400), QPoint(300, 0), QPoint(500, 539)})
    EXPECT_EQ(image.pixel(edge), blue) << edge.x() << "," << edge.y();
  // Three pixels in from each side, at its middle: 759 - 3 = 756 and 539 - 3 = 536.
  for (const QPoint& handle : {QPoint(3, 270), QPoint(756, 270), QPoint(380, 3), QPoint(380, 536)})
    EXPECT_EQ(image.pixel(handle), blue) << handle.x() << "," << handle.y();
  EXPECT_EQ(image.pixel(5, 20), navy);
  // The centre marker: x 381 across, at half the map area's height (270 without a timeline).
  const auto horizontalBarAt = [&](int y) {
    // 25 pixels, 12 to each side of x 381.
    for (int x = 369; x <= 393; ++x)
      if (image.pixel(x, y) != black) return false;
    return true;
  };
  int y = 270;
  while (y > 12 && !horizontalBarAt(y)) --y;
  // The search also ends at row 12 without a find, so the row is tested again.
  ASSERT_TRUE(horizontalBarAt(y));
  for (int dy = -12; dy <= 12; ++dy) EXPECT_EQ(image.pixel(381, y + dy), black) << dy;
  // One pixel past the left and upper ends, 381 - 13 = 368 and y - 13, must not be black: the arms
  // are no longer than 12.
  EXPECT_NE(image.pixel(368, y), black);
  EXPECT_NE(image.pixel(381, y - 13), black);
}

// Start-up failures of the running program: the message once (on stderr without a desktop),
// exit status 1 and no signal, whatever the failure.
TEST_F(ProgramTest, AFailedStartupEndsWithStatusOneAndItsMessageOnce) {
  const bool root = ::geteuid() == 0;  // root writes into read-only folders
  struct Case {
    const char* name;
    // Runs after the environment is made and before the program starts, so it can change either
    // the variables or the folders.
    std::function<void(QProcessEnvironment&)> prepare;
    QString message;
    bool needsPermissions;
  };
  const QString lockName = "\"Wandorel Browser.lock\"";
  const Case cases[] = {
      {"a plain file where the tile folder goes",
       [this](QProcessEnvironment&) {
         QDir().mkpath(Path("data/wandorel"));
         QFile(Path("data/wandorel/Tiles")).open(QIODevice::WriteOnly);
       },
       "Error 75:\r\nPath/File access error", false},
      {"a plain file where the common folder goes",
       [this](QProcessEnvironment& env) {
         QFile(Path("blocker")).open(QIODevice::WriteOnly);
         // The program's folder would have to lie below a plain file, so it cannot be created,
         // even by root.
         env.insert("WANDOREL_COMMON_APPDATA", Path("blocker"));
       },
       "Error 881212: cannot write " + lockName + " in " + Path("blocker/wandorel"), false},
      {"a read-only common folder",
       [this](QProcessEnvironment&) {
         QDir().mkpath(Path("common"));
         QFile::setPermissions(Path("common"), QFile::ReadOwner | QFile::ExeOwner);
       },
       "Error 881212: cannot write " + lockName + " in " + Path("common/wandorel"), true},
      {"a read-only tile folder holding a file",
       [this](QProcessEnvironment&) {
         QDir().mkpath(Path("data/wandorel/Tiles"));
         QFile(Path("data/wandorel/Tiles/old.png")).open(QIODevice::WriteOnly);
         // Comes last, because the file inside must be created while the folder is still writable.
         QFile::setPermissions(Path("data/wandorel/Tiles"), QFile::ReadOwner | QFile::ExeOwner);
       },
       "Error 75:\r\nPath/File access error", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The calls stay paired with the test framework's own SetUp before the loop and TearDown after
    // it. The expected messages took their paths before the loop, so they match only while the
    // fixture's folder keeps its path.
    TearDown();
    SetUp();
    if (c.needsPermissions && root) {
      std::cout << "[ SKIPPED  ] " << c.name << ": running as root, a read-only folder is still writable\n";
      continue;
    }
    ProgramRunner runner(dir_.path());
    QProcessEnvironment env = runner.Environment();
    c.prepare(env);
    auto program = runner.StartDisplay(env);
    ASSERT_TRUE(program->waitForFinished(60000));
    // Read once into a variable, because reading empties the process's buffer. Carriage returns go
    // from both sides of the comparison, so "75:\r\nPath" is compared as "75:\nPath".
    const QString err = QString::fromLocal8Bit(program->readAllStandardError()).remove('\r');
    // Gives write permission back so that the folders' contents can be deleted; for a folder the
    // case did not make, the call just fails.
    for (const char* folder : {"common", "data/wandorel/Tiles"})
      QFile::setPermissions(Path(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program->exitCode(), 1) << err.toStdString();
    EXPECT_EQ(err.count("wandorel: " + QString(c.message).remove('\r')), 1) << err.toStdString();
    // Counts errors of every number, so a second, different message fails too.
    EXPECT_EQ(err.count("wandorel: Error"), 1) << err.toStdString();
  }
}

}  // namespace
