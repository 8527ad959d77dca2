// The display core against the data server's display link: 5 units x 200,000 points (one every
// 5 s) in hour files, served from a second thread; a fake relay answers the lookup. Prints
//   (a) the time from the request to the last frame merged with distances (target < 1 s),
//   (b) one timeline redraw over these points at a row width of 1900 pixels (target < 0.3 s),
//   (c) 20,000 live frames of 36 records, one frame a chunk, into the full slots, until the
//       batch end that covers them (target >= 5,000 frames/s).
// Usage: bench_display_history
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdio>

#include "bench_form.h"
#include "data/intake/intake_state.h"
#include "data/link/link_formats.h"
#include "data/module1_data.h"
#include "data/unit_menus.h"
#include "dp_record.h"
#include "hash_code.h"
#include "history_server.h"
#include "message_sink.h"
#include "server_process.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/startup_rules.h"

namespace {

constexpr int kUnits = 5;
constexpr int kPoints = 200000;
constexpr int kSecondsApart = 5;
constexpr int kLiveFrames = 20000;
constexpr int kLiveRecords = 36;
const QDateTime kFirst(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

QString UnitId(int u) { return QStringLiteral("0000000B%1").arg(u, 4, 10, QChar('0')); }

uint32_t Packed(const QDateTime& t) { return PackedTime::FromDateTime(t).Pack(); }

DPRecord Record(int u, int64_t k) {
  const QDateTime t = kFirst.addSecs(k * kSecondsApart);
  return {Packed(t), static_cast<int32_t>(27000000 + u * 60000 + (k % 5000) * 7),
          static_cast<int32_t>(-73000000 - (k % 4000) * 9), 0x4C0Au};
}

// One hour file per unit and UTC hour, as the data server writes them.
void WriteHourFiles(const QString& dataFolder) {
  for (int u = 1; u <= kUnits; ++u) {
    const QString folder = dataFolder + UnitId(u) + "/";
    QDir().mkpath(folder);
    QByteArray image;
    QString name;
    for (int64_t k = 0; k <= kPoints; ++k) {
      const QDateTime t = kFirst.addSecs(k * kSecondsApart);
      const QString hour = t.toString("yyMMddhh");
      if (k == kPoints || (!name.isEmpty() && !name.startsWith(hour))) {
        QFile file(folder + name);
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(image);
        image.clear();
      }
      if (k == kPoints) break;
      name = hour + "-" + hour + "_0";
      image += Record(u, k).Bytes();
    }
  }
}

QByteArray LiveFrame(int u, int64_t first) {
  QByteArray body = UnitId(u).toLatin1();
  for (int r = kLiveRecords - 1; r >= 0; --r) body += Record(u, first + r).Bytes();  // newest first
  return Hash::Frame(body, true, Hash::HashKeys{});
}

// The same request by a bare client that only counts bytes: the server's and the socket's
// share of (a).
double FetchAlone(int portBase, const QByteArray& request) {
  QTcpSocket probe;
  probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portBase - 2));
  if (!probe.waitForConnected(5000)) return -1;
  probe.abort();
  QTcpSocket data;
  data.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portBase - 1));
  if (!data.waitForConnected(5000)) return -1;
  QElapsedTimer t;
  t.start();
  data.write(request);
  const qint64 expected = kUnits * (8 + 12 + qint64{kPoints} * kRecordSize);
  qint64 received = 0;
  while (received < expected && data.waitForReadyRead(10000)) received += data.readAll().size();
  return received == expected ? t.nsecsElapsed() / 1e9 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QTemporaryDir dir;
  qputenv("WANDOREL_COMMON_APPDATA", dir.path().toLocal8Bit());
  SetMessageSink(std::make_shared<StderrMessageSink>());
  const QString dataFolder = dir.path() + "/Data/";

  QElapsedTimer setup;
  setup.start();
  WriteHourFiles(dataFolder);
  std::printf("wrote %d units x %d points in hour files in %.2f s\n", kUnits, kPoints, setup.elapsed() / 1000.0);

  const int portBase = LocalPorts::FreePortBase(1).value_or(0);
  QUdpSocket relay;
  if (!portBase || !ServeFakeRelay(relay)) return 1;
  const std::function<void()> stopServer = ServeHistory(dataFolder, portBase);

  Module1::PortBase = portBase;
  Module1::UtcBias = 0;
  UnitMenus().entries = [] {
    std::vector<UnitMenuEntry> units;
    for (int u = 1; u <= kUnits; ++u) units.push_back({"X" + UnitId(u) + "Car", UnitId(u) + " - Car", true});
    return units;
  };
  UnitMenus().setFitToUnitItems = [](const QStringList&) {};
  UnitMenus().timelineChecked = [] { return true; };
  UnitMenus().onUpdateChoice = [] { return 0; };  // "Do &Nothing"
  StartupRules::BuildDrawingTables();

  formMain form;
  SetUpBenchForm(form, kFirst, kFirst.addDays(13));
  Module1::IDList = "D";
  form.EnumerateMUs();

  QStringList ids;
  for (int u = 1; u <= kUnits; ++u) ids << UnitId(u);
  const double alone =
      FetchAlone(portBase, LinkFormats::DisplayRequest(ids, kFirst, kFirst.addDays(13), Module1::UtcBias));
  std::printf("for reference, the same reply read by a bare client: %.3f s\n", alone);

  // (a) request to last frame merged.
  QElapsedTimer a;
  a.start();
  form.ConnectServerLink();
  const int total = kUnits * kPoints;
  while (Module1::TotalDPs < total && a.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double aSeconds = a.nsecsElapsed() / 1e9;
  if (Module1::TotalDPs != total) {
    std::printf("history incomplete: %d of %d points; %s; link state %d\n", Module1::TotalDPs, total,
                qPrintable(form.lblCaption->text()), int(form.WS_Client_C->state()));
    if (form.Intake)
      std::printf("buffered %lld pending %lld\n", (long long)form.Intake->buffer.size(),
                  (long long)form.Intake->pending.size());
    stopServer();
    return 1;
  }
  std::printf("(a) request to the last of %d points merged with distances: %.3f s (target: under 1 s)\n", total,
              aSeconds);
  form.RedrawTimer()->stop();

  // (b) one redraw.
  form.Timeline_Resize();
  if (Module1::RowW != 1900) std::printf("row width %d instead of 1900\n", Module1::RowW);
  QElapsedTimer b;
  b.start();
  form.tmrRedraw_Timer();
  std::printf("(b) one timeline redraw of %d points at RowW %d: %.3f s (target: under 0.3 s)\n", total, Module1::RowW,
              b.nsecsElapsed() / 1e9);

  // (c) live frames, one a chunk, each newer than its unit's last point.
  std::vector<QByteArray> frames;
  frames.reserve(kLiveFrames);
  for (int f = 0; f < kLiveFrames; ++f)
    frames.push_back(LiveFrame(1 + f % kUnits, kPoints + static_cast<int64_t>(f / kUnits) * kLiveRecords));
  QElapsedTimer c;
  c.start();
  for (const QByteArray& frame : frames) form.DataProcess(frame.size(), frame);
  // The frames are merged; their batches end together once the spacing after the last end passed.
  while (form.Intake->endOwed && c.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double cSeconds = c.nsecsElapsed() / 1e9;
  const int expected = total + kLiveFrames * kLiveRecords;
  std::printf("(c) %d live frames of %d records: %.3f s, %.0f frames/s (target: at least 5,000); %d points%s\n",
              kLiveFrames, kLiveRecords, cSeconds, kLiveFrames / cSeconds, Module1::TotalDPs,
              Module1::TotalDPs == expected ? "" : " (points missing)");
  form.CloseServerLink();
  stopServer();
  return Module1::TotalDPs == expected ? 0 : 1;
}
