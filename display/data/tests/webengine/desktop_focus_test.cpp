// The display program on a desktop of its own (Xvfb with openbox) against a fake data server on
// loopback that sends a live frame every 0.3 s. Every batch end brings the window up; while
// another program's window has the keyboard focus it keeps it, also just after the user came
// to it from the display, and while the display is active it stays active. Skipped where Xvfb, openbox, xdotool or
// xmessage are missing.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>
#include <memory>

#include "display_fixture.h"
#include "dp_record.h"
#include "hash_code.h"
#include "list_settings.h"
#include "loopback_link_ends.h"
#include "program_runner.h"

namespace {

constexpr char kUnit[] = "0000000C0001";
const Hash::HashKeys kKeys;

QByteArray Reply(const QByteArray& body) { return Hash::HashCode(body, false, kKeys) + body; }

// One record of the unit at this time, near a place on the map, as the server frames it.
QByteArray FrameAt(const QDateTime& utc, int step) {
  const PackedTime time{utc.date().year() - 2000, utc.date().month(),  utc.date().day(),
                        utc.time().hour(),        utc.time().minute(), utc.time().second()};
  constexpr double kUnitsPerDegree = 600000.0;
  const DPRecord record{time.Pack(), static_cast<int32_t>(std::lround((45.5 + step * 1e-4) * kUnitsPerDegree)),
                        static_cast<int32_t>(std::lround(-122.6 * kUnitsPerDegree)), 0};
  return Hash::Frame(QByteArray(kUnit) + record.Bytes(), true, kKeys);
}

// A desktop for the programs: the running X display numbered by WANDOREL_TEST_X_DISPLAY (with
// its window manager), else Xvfb on a number it finds free itself, with openbox; what this
// object started ends with it.
class Desktop {
 public:
  explicit Desktop(QString folder) : folder_(std::move(folder)) {}

  bool Start() {
    bool given = false;
    number_ = qEnvironmentVariableIntValue("WANDOREL_TEST_X_DISPLAY", &given);
    if (given) return WindowManagerRuns();
    // Xvfb writes the number it took to descriptor 3.
    const QString numberFile = folder_ + "/x-display";
    xvfb_.start("/bin/sh", {"-c", "exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>\"$0\"", numberFile});
    if (!xvfb_.waitForStarted(5000)) return false;
    QByteArray number;
    if (!TestWait::Until(
            [&] {
              QFile file(numberFile);
              number = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
              return !number.isEmpty() || xvfb_.state() != QProcess::Running;
            },
            20000))
      return false;
    bool ok = false;
    number_ = number.toInt(&ok);
    if (!ok) return false;
    wm_.setProcessEnvironment(Environment());
    wm_.start("openbox", {});
    return wm_.waitForStarted(5000) && WindowManagerRuns();
  }
  ~Desktop() {
    Stop(wm_);
    Stop(xvfb_);
  }

  QProcessEnvironment Environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const {
    env.insert("DISPLAY", Display());
    return env;
  }
  QString Display() const { return QStringLiteral(":%1").arg(number_); }

  // A command's output on this desktop, trimmed; empty when it fails or hangs.
  QString Run(const QString& program, const QStringList& arguments) const {
    QProcess command;
    command.setProcessEnvironment(Environment());
    command.start(program, arguments);
    if (!command.waitForFinished(20000)) {
      command.kill();
      command.waitForFinished(3000);
      return {};
    }
    return QString::fromLocal8Bit(command.readAllStandardOutput()).trimmed();
  }
  QString ActiveWindow() const { return Run("xdotool", {"getactivewindow"}); }
  // The first visible window whose name matches.
  QString WindowNamed(const QString& pattern) const {
    return Run("xdotool", {"search", "--onlyvisible", "--name", pattern}).section('\n', 0, 0);
  }

  static void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) process.kill();
    process.waitForFinished(3000);
  }

 private:
  bool WindowManagerRuns() const {
    return TestWait::Until(
        [&] {
          return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        },
        20000);
  }

  QString folder_;
  int number_ = -1;
  QProcess xvfb_, wm_;
};

class DesktopFocusTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xmessage", "xprop"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    for (const QString name : {"wandorel", "wandorel_site"})
      if (!QFileInfo(ProgramRunner::Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
  }
  void TearDown() override {
    live_.stop();
    for (QProcess* process : {&keeper_, &display_}) Desktop::Stop(*process);
    DisplayFixture::TearDown();
  }

  // The points the display's window title counts, -1 before it has a title with them.
  int Points(const QString& window) const {
    static const QRegularExpression count(QStringLiteral(" (\\d+) Data Points$"));
    const QRegularExpressionMatch match = count.match(desktop_.Run("xdotool", {"getwindowname", window}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }
  // Samples the active window every 0.2 s for this long; how many samples were not `expected`.
  int SamplesAway(const QString& expected, int ms, QString* seen) const {
    int away = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      const QString active = desktop_.ActiveWindow();
      if (active != expected) {
        ++away;
        *seen = active + " \"" + desktop_.Run("xdotool", {"getwindowname", active}) + "\"";
      }
      TestWait::Settle(200);
    }
    return away;
  }

  Desktop desktop_{Path(".")};
  LoopbackLinkEnds ends_;
  QProcess display_, keeper_;
  QTimer live_;
};

TEST_F(DesktopFocusTest, AnotherProgramKeepsTheFocusWhileLiveFramesArrive) {
  ASSERT_TRUE(desktop_.Start());
  ASSERT_TRUE(ends_.Open());
  QObject::connect(&ends_.relay, &QUdpSocket::readyRead, [this] {
    while (ends_.relay.hasPendingDatagrams()) {
      const QNetworkDatagram lookup = ends_.relay.receiveDatagram();
      ends_.relay.writeDatagram(Reply("7F0000014A3B"), lookup.senderAddress(),
                                static_cast<quint16>(lookup.senderPort()));
    }
  });
  ProgramRunner runner(Path("program"));
  const QString site = runner.StartSite();
  ASSERT_TRUE(ServerProcess::WriteRegistry(Path("program/common"),
                                           {{"Demo Mode", "False"},
                                            {"PortBase", QString::number(ends_.PortBase())},
                                            {"Mobile Units", FormatMobileUnits({{QLatin1Char('X'), kUnit, "Van"}})},
                                            {"Relay Host", "127.0.0.1"},
                                            {"Relay Port", QString::number(ends_.RelayPort())},
                                            {"Web Site", site}}));
  QProcessEnvironment env = desktop_.Environment(runner.Environment());
  env.insert("QT_QPA_PLATFORM", "xcb");
  display_.setProcessEnvironment(env);
  display_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  display_.start(ProgramRunner::Bin("wandorel"), {});
  ASSERT_TRUE(display_.waitForStarted(10000));

  // The display's request, then a frame every 0.3 s, each a second of the unit's track.
  ASSERT_TRUE(TestWait::Until([&] { return ends_.data.hasPendingConnections(); }, 90000));
  QTcpSocket* server = ends_.data.nextPendingConnection();
  QByteArray request;
  ASSERT_TRUE(TestWait::Until([&] { return (request += server->readAll()).endsWith("~~"); }, 30000));
  const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-600);
  int sent = 0;
  QObject::connect(&live_, &QTimer::timeout, [&] {
    server->write(FrameAt(start.addSecs(sent), sent));
    ++sent;
  });
  live_.start(300);

  QString window;
  ASSERT_TRUE(TestWait::Until(
      [&] {
        window = desktop_.WindowNamed(" Data Points$");
        return !window.isEmpty() && Points(window) > 0;
      },
      90000))
      << "the display's window never counted a point";
  TestWait::Settle(3000);  // the map page loads

  // Another program's window, activated by the user, keeps the focus through many batch ends.
  keeper_.setProcessEnvironment(desktop_.Environment());
  keeper_.start("xmessage", {"-title", "focus-keeper", "Typing here"});
  ASSERT_TRUE(keeper_.waitForStarted(5000));
  QString keeper;
  ASSERT_TRUE(TestWait::Until([&] { return !(keeper = desktop_.WindowNamed("^focus-keeper$")).isEmpty(); }, 20000));
  // Each round the user comes from the display, whose toolkit learns of the lost focus late.
  const int before = Points(window);
  QString seen;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    desktop_.Run("xdotool", {"windowactivate", window});
    ASSERT_TRUE(TestWait::Until([&] { return desktop_.ActiveWindow() == window; }, 10000));
    TestWait::Settle(1000);
    desktop_.Run("xdotool", {"windowactivate", keeper});
    ASSERT_TRUE(TestWait::Until([&] { return desktop_.ActiveWindow() == keeper; }, 10000));
    EXPECT_EQ(SamplesAway(keeper, 2500, &seen), 0) << "the focus went to window " << seen.toStdString();
  }
  EXPECT_GE(Points(window) - before, 5) << "the display took frames meanwhile";

  // With the display active, nothing changes: it stays active through the batch ends.
  desktop_.Run("xdotool", {"windowactivate", window});
  ASSERT_TRUE(TestWait::Until([&] { return desktop_.ActiveWindow() == window; }, 10000));
  const int activeBefore = Points(window);
  EXPECT_EQ(SamplesAway(window, 4000, &seen), 0) << "the focus went to window " << seen.toStdString();
  EXPECT_GE(Points(window) - activeBefore, 3);
}

}  // namespace
