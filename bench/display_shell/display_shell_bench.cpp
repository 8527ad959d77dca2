// The display's start-up and layout, offscreen with a fake map browser and a "Registry.txt" of
// 9,999 units and 99 hotspots in each hotspot list:
//  (a) making formMain to the end of Form_Load;
//  (b) 1,000 layout passes of a normal window, and a sizer drag of 1,000 pointer moves: time per
//      pass (mean, 99th percentile) and writes of "Registry.txt" per pass.
// Usage: bench_display_shell [start-up runs]   (default 5)
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "fake_page_browser.h"
#include "input_box.h"
#include "library.h"
#include "list_settings.h"
#include "message_sink.h"
#include "settings_store.h"
#include "shell/alert_player.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/form_splash.h"
#include "shell/module1.h"

namespace {

// The two-value arg() fills both places in one pass, so a percent sign inside a key or value is
// not taken for another placeholder.
QString Entry(const QString& key, const QString& value) {
  return QStringLiteral("\"wandorel browser~Startup~%1\",\"%2\"\r\n").arg(key, value);
}

void WriteRegistry(const QString& path) {
  QString units;
  for (int i = 1; i <= 9999; ++i)
    units += QStringLiteral("%1%2Unit %3~").arg(i % 3 ? "X" : "-").arg(i, 12, 16, QChar('0')).arg(i);
  QStringList names;
  QList<SecureSSID> secure;
  for (int i = 1; i <= 99; ++i) {
    names.append(QStringLiteral("hotspot-%1").arg(i));
    SecureSSID entry;
    entry.name = QStringLiteral("secure-%1").arg(i);
    entry.protocol = QStringLiteral("WPA2");
    entry.key = QStringLiteral("key-%1-0123456789").arg(i);
    secure.append(entry);
  }
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  const QString text = Entry("Demo Mode", "False") + Entry("WindowState", "0") + Entry("WindowPos_L", "10") +
                       Entry("WindowPos_T", "10") + Entry("WindowPos_W", "1000") + Entry("WindowPos_H", "700") +
                       Entry("Mobile Units", units) + Entry("SSIDs", FormatSSIDs(names)) +
                       Entry("SecureSSIDs", FormatSecureSSIDs(secure));
  file.write(text.toUtf8());
}

// A write shows up as a changed inode number, so this sees a file that was replaced by a new one
// under the same name, not one written in place. When stat fails the zeroed struct gives 0.
ino_t Inode(const QString& path) {
  struct stat st {};
  ::stat(path.toLocal8Bit().constData(), &st);
  return st.st_ino;
}

struct Figures {
  double meanMs = 0, p99Ms = 0, maxWritesPerPass = 0;
  int writes = 0;
};

// Each pass with the events it causes (resize, paint), unless passOnly.
template <typename Pass>
Figures Measure(int passes, const QString& registry, Pass pass, bool passOnly = false) {
  std::vector<double> ms;
  Figures f;
  for (int i = 0; i < passes; ++i) {
    // Inode numbers are compared before and after the pass, outside the timer. The result is 0 or
    // 1, so several writes within one pass count as one.
    const ino_t before = Inode(registry);
    QElapsedTimer t;
    t.start();
    pass(i);
    if (!passOnly) QCoreApplication::processEvents();
    ms.push_back(t.nsecsElapsed() / 1e6);
    // With passOnly the events are still handled, but after the time is taken: they don't pile up
    // for later passes, and a write they cause is still counted.
    if (passOnly) QCoreApplication::processEvents();
    const int written = Inode(registry) != before;
    f.writes += written;
    f.maxWritesPerPass = std::max<double>(f.maxWritesPerPass, written);
  }
  f.meanMs = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
  std::sort(ms.begin(), ms.end());
  // For 1000 sorted passes the index is 990, the 991st smallest time. There must be at least one
  // pass, since an empty list has no mean and ms.size() - 1 would wrap round.
  f.p99Ms = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))];
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // atoi gives 0 for text that is no number, and max turns that into one run; the code after the
  // loop needs a form to work on.
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  QTemporaryDir dir;
  for (const char* name : {"common/wandorel", "data", "config", "program"}) QDir(dir.path()).mkpath(name);
  // The environment is set before the first InitSettings. On Linux, Qt's standard data and config
  // paths follow the two XDG variables, so they lead into the temporary folder.
  qputenv("WANDOREL_COMMON_APPDATA", (dir.path() + "/common").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit());
  QFile::copy(QCoreApplication::applicationDirPath() + "/ZoneMenus_Demo.txt",
              dir.path() + "/program/ZoneMenus_Demo.txt");
  const QString registry = dir.path() + "/common/wandorel/Registry.txt";
  SetMessageSink(std::make_shared<RecordingMessageSink>());

  DisplayServices& s = Services();
  // The services are replaced before the first form is made. The clock stands still, so each run
  // starts at the same date and time, and popups and modal windows return at once because nobody
  // is there to close them.
  s.nowUtc = [] { return QDateTime(QDate(2026, 12, 14), QTime(21, 5), Qt::UTC); };
  s.workArea = [] { return QRect(0, 0, 1280, 800); };
  s.programFolder = dir.path() + "/program";
  s.showPopup = [](QMenu&, QPoint) {};
  s.showModal = [](QWidget&) {};
  s.openUrl = [](const QUrl&) { return true; };
  s.makeBrowser = [](QWidget* parent) {
    // One fake object fills both members of BrowserParts, with the form's widget as its parent.
    auto* b = new FakePageBrowser(parent);
    return BrowserParts{b, b};
  };
  s.makeAlertPlayer = [] { return std::make_shared<NullAlertPlayer>(); };
  s.timeZoneBias = [] { return std::optional<int>(0); };
  s.quit = [] {};

  std::vector<double> startMs;
  std::unique_ptr<formMain> form;
  for (int run = 0; run < runs; ++run) {
    // Writing the file, reading the settings and resetting the shell come before the timer, so
    // each run starts from the same stored state and only the form's own start-up is timed.
    WriteRegistry(registry);
    Library::InitSettings(SettingsStore::Variant::Display);
    Module1::ResetShell();
    QElapsedTimer t;
    t.start();
    form = std::make_unique<formMain>();
    form->RetryAnswerer = [](const QString&, const QString&) { return false; };  // no server here: no retry box
    if (form->Form_Initialize()) form->Form_Load();
    startMs.push_back(t.nsecsElapsed() / 1e6);
    // A form that unloaded itself while starting would give a meaningless short time, so the bench
    // stops here.
    if (form->Unloaded()) {
      std::fprintf(stderr, "start-up failed\n");
      return 1;
    }
    // The last run's form is kept, as all the measurements below work on it.
    if (run + 1 < runs) {
      form->UnloadMain();
      form.reset();
      // No exec() loop runs in this program, so objects waiting in deleteLater() are deleted by
      // sending their events by hand before the next run.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Sorting puts the median in the middle and the maximum at the end: 5 runs read index 2, and an
  // even number such as 4 also reads index 2, the upper of the two middle times.
  std::sort(startMs.begin(), startMs.end());
  std::printf(
      "(a) start-up to the end of Form_Load, %d units, %d runs: median %.1f ms, max %.1f ms (target < 300 ms)\n",
      Mnu().mnuOptionsMUArray.UBound(), runs, startMs[startMs.size() / 2], startMs.back());

  {
    QElapsedTimer t;
    t.start();
    form->LoadMobileUnits();
    std::printf("    reloading the unit menu: %.1f ms", t.nsecsElapsed() / 1e6);
    t.restart();
    // The signal is sent by hand, so what is connected to it runs as it would on opening, without
    // a menu on the screen.
    emit Mnu().mnuOptionsMU.SubMenu()->aboutToShow();
    std::printf(", then opening it: %.1f ms\n", t.nsecsElapsed() / 1e6);
  }
  const Figures passes = Measure(1000, registry, [&](int) { form->Form_Resize(); });
  std::printf("(b) 1000 layout passes of a normal window: mean %.3f ms, p99 %.3f ms, %d writes (at most %.0f a pass)\n",
              passes.meanMs, passes.p99Ms, passes.writes, passes.maxWritesPerPass);

  const QPoint start = form->geometry().bottomRight();
  form->pctSizer_MouseDown(14, start);
  const Figures drag = Measure(1000, registry, [&](int i) {
    // The pointer goes out and back one pixel at a time: i = 0, 199, 200, 201, 399 and 400 give 0,
    // 199, 200, 199, 1 and 0. No two moves in a row have the same position.
    const int step = i % 400 < 200 ? i % 200 : 200 - i % 200;
    form->pctSizer_MouseMove(14, start + QPoint(step, step));
  });
  // Read after the last move and before the release, so a write made by the release is reported
  // apart from those of the drag.
  const ino_t before = Inode(registry);
  form->pctSizer_MouseUp(14, start);
  std::printf(
      "    sizer drag of 1000 moves, with repaint: mean %.3f ms, p99 %.3f ms a move, %d writes during it, %d at the "
      "release\n",
      drag.meanMs, drag.p99Ms, drag.writes, Inode(registry) != before ? 1 : 0);
  form->pctSizer_MouseDown(14, start);
  // These passes run with Sizing set but without any pctSizer_MouseMove, and passOnly keeps the
  // repaint out of the time, so the figure is the layout alone.
  Module1::Sizing = true;
  const Figures dragPasses = Measure(
      1000, registry, [&](int) { form->Form_Resize(); }, true);
  form->pctSizer_MouseUp(14, start);
  std::printf("    layout passes during a drag: mean %.3f ms, p99 %.3f ms (target < 1 ms), %d writes\n",
              dragPasses.meanMs, dragPasses.p99Ms, dragPasses.writes);
  // The forms go while app still exists, and the last deferred deletions are carried out before
  // main returns and destroys it.
  form->UnloadMain();
  form.reset();
  formMnuInstance().Unload();
  formSplashInstance().Unload();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
