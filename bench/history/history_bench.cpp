// Serves a whole year of one unit's hour files (one record every 30 s: 1,051,200 records in
// 8,760 files) through the display link over loopback and prints records per second.
// Usage: bench_history [runs]   (default 5)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <thread>

#include "display_link.h"
#include "dp_record.h"
#include "history_reader.h"

namespace {

const QString kUnit = "0A1B2C3D4E5F";
constexpr int kSecondsBetweenRecords = 30;

class StderrLog : public LogWriter {
 public:
  // The text is the caller's own string and is emptied once printed.
  void WriteToLog(QString& text) override {
    std::fprintf(stderr, "log: %s\n", qPrintable(text));
    text.clear();
  }
};

// The folder must end with "/", as names are simply appended to it. The count returned is the
// yardstick for the size of the reply in main.
qint64 WriteYear(const QString& folder) {
  QDir().mkpath(folder + kUnit);
  qint64 records = 0;
  const QDateTime first(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
  // Runs hour by hour until the year changes. In UTC no hour is skipped or repeated for summer
  // time, which gives 365 * 24 = 8760 files.
  for (QDateTime hour = first; hour.date().year() == 2025; hour = hour.addSecs(3600)) {
    QByteArray image;
    image.reserve(3600 / kSecondsBetweenRecords * kRecordSize);
    for (int s = 0; s < 3600; s += kSecondsBetweenRecords) {
      PackedTime t;
      t.year = hour.date().year() - 2000;
      t.month = hour.date().month();
      t.day = hour.date().day();
      t.hour = hour.time().hour();
      // The second within the hour is split up: s = 3570, the last record, becomes minute 59,
      // second 30.
      t.minute = s / 60;
      t.second = s % 60;
      image += DPRecord{t.Pack(), 27000000 + s, -73000000 - s, 0x4C0Au}.Bytes();
      ++records;
    }
    // First and last hour are the same, as a file covers one hour. "hh" without an AM/PM mark
    // counts to 23, so the year's last file is "25123123-25123123_0".
    const QString name = hour.toString("yyMMddhh") + "-" + hour.toString("yyMMddhh") + "_0";
    QFile file(folder + kUnit + "/" + name);
    file.open(QIODevice::WriteOnly);
    file.write(image);
  }
  return records;
}

// Connects as a display would (reset port, display port), sends the request and reads the
// one frame to its end. Returns the bytes received, or -1.
qint64 FetchYear(quint16 resetPort, quint16 displayPort, qint64* elapsedNs) {
  QTcpSocket probe;
  // This connection is dropped as soon as it stands; the request goes over the second one.
  probe.connectToHost(QHostAddress::LocalHost, resetPort);
  if (!probe.waitForConnected(5000)) return -1;
  probe.abort();
  QTcpSocket display;
  display.connectToHost(QHostAddress::LocalHost, displayPort);
  if (!display.waitForConnected(5000)) return -1;
  // Started once both connections are made, so the time runs from the request to the last byte of
  // the reply.
  QElapsedTimer timer;
  timer.start();
  display.write((kUnit + "~1/1/2025~12/31/2025 11:59:59 PM~~").toLatin1());
  display.waitForBytesWritten(5000);
  qint64 received = 0;
  qint64 expected = -1;
  QByteArray head;
  // The length of the reply is unknown until 8 bytes are in, and TCP may split them anywhere:
  // chunks of 5 and 1000 bytes give the head 5 and then 3. The number at offset 4 counts what
  // follows the head, hence the 8 added. Ten seconds without data end the attempt with -1.
  while (expected < 0 || received < expected) {
    if (!display.waitForReadyRead(10000)) return -1;
    const QByteArray chunk = display.readAll();
    if (head.size() < 8) {
      head += chunk.left(8 - head.size());
      if (head.size() == 8) expected = 8 + ReadU32(head.constData() + 4);
    }
    received += chunk.size();
  }
  *elapsedNs = timer.nsecsElapsed();
  return received;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  QElapsedTimer setup;
  setup.start();
  const qint64 records = WriteYear(folder);
  // QDir::count() includes "." and "..", so 2 are taken off.
  std::printf("generated %lld records in %d files in %.2f s\n", static_cast<long long>(records),
              static_cast<int>(QDir(folder + kUnit).count() - 2), setup.elapsed() / 1000.0);

  // The reader alone, for reference.
  {
    QElapsedTimer t;
    t.start();
    // The same unit and period as the request in FetchYear, so the difference between the two
    // times is the cost of the link.
    const auto result =
        HistoryReader(folder).CollectDataPoints({kUnit}, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                                                QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), Qt::UTC));
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("history reader alone: %lld records in %.3f s\n",
                static_cast<long long>(result.tables.value(0).size() / kRecordSize), s);
  }

  StderrLog log;
  DisplayLink link(folder, Hash::HashKeys{}, log);
  // Port 0 lets the system choose free ports; ResetPort() and DisplayPort() tell the client which
  // they are.
  link.Listen(QHostAddress::LocalHost, 0, 0);
  double best = 1e9;
  for (int run = 1; run <= runs; ++run) {
    // FetchYear blocks while it waits, so it has a thread of its own while this one runs the event
    // loop for the link. The thread sets done last, and bytes and ns are read only after join().
    std::atomic<bool> done = false;
    qint64 bytes = -1;
    qint64 ns = 0;
    std::thread client([&] {
      bytes = FetchYear(link.ResetPort(), link.DisplayPort(), &ns);
      done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    client.join();
    // The size must match to the byte, since a reply cut short would pass for a fast run.
    if (bytes != 8 + 12 + records * kRecordSize) {
      std::printf("run %d: wrong reply size %lld\n", run, static_cast<long long>(bytes));
      return 1;
    }
    const double s = ns / 1e9;
    // The fastest run is the one least disturbed by other work on the machine.
    best = std::min(best, s);
    std::printf("run %d: whole year (%lld records, %.1f MB) served in %.3f s: %.0f records/s\n", run,
                static_cast<long long>(records), bytes / 1e6, s, records / s);
  }
  std::printf("best: %.3f s, %.0f records/s (target: under 1 s)\n", best, records / best);
  return 0;
}
