// Memory a flood of page messages costs: the site's real message sender (page_messages.js) in
// the real web engine, inside a web view of the display's own kind, sends a flood of messages
// that the view catches as navigations. Two floods run one after the other: requests for tiles
// that do not exist, then malformed messages (bad escapes, 230 characters). For each: messages,
// how many arrived and whether in order, the seconds it took, the RSS of this process and of
// its web engine processes before the flood and 5 s after its last message, and bytes a message.
// Usage: bench_page_flood [messages]   (5000 each if not given)
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

#include "bench_support.h"
#include "site_server.h"
#include "web_page_browser.h"

namespace {

// Runs the event loop until done() holds or timeoutMs pass; false on the timeout.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

void Settle(int ms) {
  RunUntil([] { return false; }, ms);
}

// The parent process id of a /proc/<pid>/stat line (the field after the name in brackets).
qint64 ParentOf(const QString& pid) {
  QFile stat("/proc/" + pid + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// The RSS in kB of the processes this one started and theirs (the engine's zygote and renderers).
long EngineProcessesKb() {
  const qint64 self = QCoreApplication::applicationPid();
  long total = 0;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const qint64 parent = ParentOf(pid);
    if (parent != self && ParentOf(QString::number(parent)) != self) continue;
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:")) total += line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return total;
}

struct Flood {
  const char* name;
  const char* script;  // sends messages 0 to %1 - 1
  const char* number;  // finds the message's number in what the view receives
  int base;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;

  SiteServer::Options options;
  options.port = 0;
  options.outboxPath = QDir::temp().filePath("bench_page_flood_outbox.mbox");
  SiteServer site(
      options, [](const QString&) {}, [] { return QDateTime::currentDateTimeUtc(); });
  if (!site.Start()) {
    std::fprintf(stderr, "the site does not start\n");
    return 1;
  }
  const QString host = QStringLiteral("127.0.0.1:%1").arg(site.Port());

  WebPageBrowser view;
  view.SetMessagePrefix("http://" + host + "/dummy/");
  // Only a count and whether each message came in its turn: the messages themselves would add
  // their own bytes to the figures.
  const Flood* flood = nullptr;
  QRegularExpression number;
  qsizetype received = 0;
  bool inOrder = true;
  QObject::connect(&view, &WebPageBrowser::PageMessage, [&](const QString& url) {
    if (flood && number.match(url).captured(1).toLongLong(nullptr, flood->base) != received) inOrder = false;
    ++received;
  });
  view.resize(800, 600);
  view.show();
  bool loaded = false;
  QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
  view.page()->setHtml("<html><body><script src='/fullscreen/page_messages.js'></script></body></html>",
                       QUrl("http://" + host + "/flood.html"));
  if (!RunUntil([&] { return loaded; }, 60000)) {
    std::fprintf(stderr, "the page does not load\n");
    return 1;
  }

  const Flood floods[] = {
      {"tiles that do not exist",
       "for (var i = 0; i < %1; i++) WandorelMessages.send('TT05' + ('00000000000' + i.toString(16)).slice(-12));",
       "/TT05([0-9a-f]{12})$", 16},
      {"malformed messages", "for (var i = 0; i < %1; i++) WandorelMessages.send('x%ZZ' + i + '<>' + 'q'.repeat(220));",
       "ZZ([0-9]+)", 10},
  };
  std::printf("%-26s %8s %8s %6s %7s %22s %22s\n", "flood", "messages", "arrived", "order", "seconds",
              "display RSS MB (B/msg)", "engine RSS MB (B/msg)");
  // A first burst so that the figures leave out what the engine sets up once.
  view.page()->runJavaScript("for (var i = 0; i < 300; i++) WandorelMessages.send('w' + i);");
  RunUntil([&] { return received >= 300; }, 60000);
  Settle(3000);
  for (const Flood& each : floods) {
    flood = &each;
    number.setPattern(QString::fromLatin1(each.number));
    received = 0;
    inOrder = true;
    const long displayBefore = Bench::StatusKb("VmRSS:");
    const long engineBefore = EngineProcessesKb();
    QElapsedTimer clock;
    clock.start();
    view.page()->runJavaScript(QString::fromLatin1(each.script).arg(count));
    qsizetype last = -1;
    QElapsedTimer still;
    still.start();
    // Until every message arrived, or none arrived for 30 s.
    RunUntil(
        [&] {
          if (received != last) still.restart();
          last = received;
          return received >= count || still.elapsed() > 30000;
        },
        3600000);
    const double seconds = clock.elapsed() / 1000.0;
    Settle(5000);
    const long displayAfter = Bench::StatusKb("VmRSS:");
    const long engineAfter = EngineProcessesKb();
    std::printf("%-26s %8d %8lld %6s %7.1f %6ld -> %6ld (%6ld) %6ld -> %6ld (%6ld)\n", each.name, count,
                static_cast<long long>(received), inOrder ? "yes" : "NO", seconds, displayBefore / 1024,
                displayAfter / 1024, (displayAfter - displayBefore) * 1024 / count, engineBefore / 1024,
                engineAfter / 1024, (engineAfter - engineBefore) * 1024 / count);
    std::fflush(stdout);
  }
  return 0;
}
