// wandorel_unitsim: plays mobile units that report to a data server.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "acknowledged_list.h"
#include "tool_options.h"
#include "unit_simulator.h"

namespace {

// "ID" or "ID:k" entries, comma separated; without ":k" a unit takes its place in this list.
std::optional<QList<UnitSpec>> ParseUnits(const QString& text) {
  QList<UnitSpec> units;
  for (const QString& entry : text.split(',', Qt::SkipEmptyParts)) {
    const QStringList parts = entry.trimmed().split(':');
    // The size is read before the append, so it counts the entries ahead of this one: of three
    // entries with ":7" on the second, the places are 1, 7 and 3.
    UnitSpec spec{parts[0], static_cast<int>(units.size()) + 1};
    // One bad entry refuses the whole list: an ID for which UnitIdBytes gives no bytes, or a
    // second colon.
    if (UnitIdBytes(spec.unitId).isEmpty() || parts.size() > 2) return std::nullopt;
    if (parts.size() == 2) {
      bool ok = false;
      spec.place = parts[1].toInt(&ok);
      if (!ok || spec.place < 1) return std::nullopt;
    }
    units.append(spec);
  }
  return units;
}

// Counts up in hexadecimal and pads to 12 digits: first ID 0x109 with a count of 2 gives
// 000000000109 at place 1 and 00000000010A at place 2.
QList<UnitSpec> CountedUnits(qulonglong firstId, int count) {
  QList<UnitSpec> units;
  for (int k = 1; k <= count; ++k)
    units.append({QString::number(firstId + k - 1, 16).toUpper().rightJustified(12, '0'), k});
  return units;
}

}  // namespace

// Options are checked before a socket is opened, so bad input ends the run before a datagram is
// sent. The summary is printed before the optional file is written, so a failed write still leaves
// the figures on stdout.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("wandorel_unitsim");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Unit simulator: sends unit packets with moving tracks and checks the acknowledgements.");
  parser.addHelpOption();
  parser.addOption({"server", "Data server's IPv4 address.", "address", "127.0.0.1"});
  parser.addOption({"port-base", "The server's PortBase; unit k sends to PortBase + k - 1.", "port", "18801"});
  parser.addOption({"units", "Unit IDs, comma separated, each \"ID\" or \"ID:k\".", "list"});
  parser.addOption({"unit-count", "Instead of --units: this many units from --first-id on.", "n"});
  parser.addOption({"first-id", "First unit ID for --unit-count (12 hex digits).", "id", "000000000101"});
  parser.addOption({"packets", "Packets per unit (0: until --duration).", "n", "10"});
  parser.addOption({"duration", "Stop after this many seconds (0: when all packets are sent).", "s", "0"});
  parser.addOption({"interval-ms", "Pause between a unit's packets (0: next as soon as acknowledged).", "ms", "0"});
  parser.addOption({"records", "Records in a full packet.", "n", "36"});
  parser.addOption({"record-seconds", "Seconds between two records of a track.", "s", "5"});
  parser.addOption({"fixes-per-second", "Fixes recorded within each record time, as a logger does.", "n", "1"});
  parser.addOption({"partial-every", "Every n-th packet first goes out partial (0: never).", "n", "0"});
  parser.addOption({"partial-records", "Records in a partial packet.", "n", "12"});
  parser.addOption(
      {"start", "UTC time of the first record (default: now minus the planned track).", "yyyy-MM-ddThh:mm:ss"});
  parser.addOption({"first-packet", "First PacketNo.", "n", "0"});
  parser.addOption({"pass-byte", "PassByte of the first pass.", "n", "255"});
  parser.addOption({"ack-timeout-ms", "Send a packet again when unanswered this long.", "ms", "500"});
  parser.addOption({"max-sends", "Give a packet up after this many sends.", "n", "5"});
  parser.addOption({"acked-file", "Write the acknowledged packets to this file.", "path"});
  parser.addOption({"echo", "Count any reply as an acknowledgement (for an echo peer)."});
  parser.addOption({"seed", "Seed of the tracks.", "n", "1"});
  ToolOptions::AddHashOptions(parser);
  parser.process(app);

  // Both limits are inclusive. Text that is no integer and a value out of range both give nullopt,
  // so callers need one test only.
  const auto number = [&parser](const QString& name, int min, int max) -> std::optional<int> {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return value;
  };

  SimulatorOptions options;
  // Only the address is taken from here; the port of each unit comes from --port-base and the
  // unit's place.
  const auto server = ToolOptions::ParseEndpoint(parser.value("server"), 0);
  const auto keys = ToolOptions::HashKeysFromOptions(parser);
  if (!server || !keys) return ToolOptions::Fail("bad --server or hash option");
  options.server = server->address;
  options.keys = *keys;

  struct IntOption {
    const char* name;
    int min, max;
    int* target;
  };
  // The table below writes through int pointers, but the plan holds the PassByte as uint8_t. This
  // int takes the value first; the range 0 to 255 means the later cast loses nothing.
  int passByte = 255;
  const IntOption ints[] = {
      {"port-base", 1, 65535, &options.portBase},
      {"packets", 0, 1 << 30, &options.plan.packetCount},
      {"interval-ms", 0, 3600000, &options.intervalMs},
      {"records", 0, 2339, &options.plan.recordsPerPacket},
      {"record-seconds", 1, 3600, &options.secondsPerRecord},
      {"fixes-per-second", 1, 100, &options.fixesPerSecond},
      {"partial-every", 0, 1 << 30, &options.plan.partialEvery},
      {"partial-records", 1, 2339, &options.plan.partialRecords},
      {"first-packet", 0, 16383, &options.plan.firstPacketNo},
      {"pass-byte", 0, 255, &passByte},
      {"ack-timeout-ms", 1, 600000, &options.ackTimeoutMs},
      {"max-sends", 1, 1000, &options.maxSends},
  };
  // Stops at the first bad value and names its option; a default from the parser passes through
  // the same check as a typed value.
  for (const IntOption& option : ints) {
    const auto value = number(option.name, option.min, option.max);
    if (!value) return ToolOptions::Fail(QStringLiteral("bad --%1").arg(option.name));
    *option.target = *value;
  }
  options.plan.firstPassByte = static_cast<uint8_t>(passByte);
  const auto duration = number("duration", 0, 86400);
  const auto seed = number("seed", 0, INT_MAX);
  if (!duration || !seed) return ToolOptions::Fail("bad --duration or --seed");
  // The limit of 86400 seconds keeps the product at 86,400,000 or less, which fits an int.
  options.durationMs = *duration * 1000;
  options.seed = static_cast<uint32_t>(*seed);
  // With both at 0 no session would ever be done and no time limit would apply, so the run could
  // not end by itself.
  if (options.plan.packetCount == 0 && options.durationMs == 0)
    return ToolOptions::Fail("give --packets or --duration");
  options.anyReplyAcknowledges = parser.isSet("echo");

  // --unit-count takes precedence: when it is set, --units is not looked at.
  if (parser.isSet("unit-count")) {
    bool idOk = false;
    const qulonglong firstId = parser.value("first-id").toULongLong(&idOk, 16);
    const auto count = number("unit-count", 1, 9999);
    if (!idOk || !count) return ToolOptions::Fail("bad --unit-count or --first-id");
    options.units = CountedUnits(firstId, *count);
  } else {
    const auto units = ParseUnits(parser.value("units"));
    if (!units || units->isEmpty()) return ToolOptions::Fail("give --units or --unit-count");
    options.units = *units;
  }
  // The sum may reach 65536 because the first unit uses the base itself: base 65533 with 3 units
  // ends at port 65535.
  if (options.portBase + options.units.size() > 65536) return ToolOptions::Fail("ports above 65535");
  // A place given as "ID:k" can lie beyond the length of the list, so each unit's own port is
  // checked as well: base 18801 and place 50000 would be port 68800.
  for (const UnitSpec& unit : options.units)
    if (options.portBase + unit.place - 1 > 65535) return ToolOptions::Fail("ports above 65535");

  // Length of the planned track; without a packet limit it counts one packet. The defaults give 10
  // * 36 * 5 / 1 = 1800 seconds, so the tracks start half an hour ago.
  const int plannedSeconds = std::max(1, options.plan.packetCount) * options.plan.recordsPerPacket *
                             options.secondsPerRecord / options.fixesPerSecond;
  options.startUtc = parser.isSet("start") ? QDateTime::fromString(parser.value("start"), Qt::ISODate)
                                           : QDateTime::currentDateTimeUtc().addSecs(-plannedSeconds);
  // Relabels the typed date and time as UTC without shifting the digits; ISO text without a zone
  // is otherwise taken as local time.
  options.startUtc.setTimeSpec(Qt::UTC);
  if (!options.startUtc.isValid() || options.startUtc.date().year() < 2001 || options.startUtc.date().year() > 2063)
    return ToolOptions::Fail("bad --start");

  UnitSimulator simulator(options);
  // Queued, because finished is emitted from inside the simulator's own read and tick handlers:
  // they return before the application quits.
  QObject::connect(&simulator, &UnitSimulator::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  if (!simulator.Start()) return ToolOptions::Fail("cannot bind a unit socket");
  // Start checks for the end itself, so the event loop is entered only if there is still something
  // to wait for.
  if (!simulator.Finished()) app.exec();

  QTextStream(stdout) << simulator.SummaryLine() << Qt::endl;
  // With --echo the simulator keeps no list of packets, so the file is then written empty.
  if (parser.isSet("acked-file") && !AcknowledgedList::Write(parser.value("acked-file"), simulator.Acknowledged()))
    return ToolOptions::Fail("cannot write " + parser.value("acked-file"));
  // Only packets given up after their last send make the exit code 1; a packet still in flight
  // when --duration runs out does not.
  return simulator.Stats().packetsDropped > 0 ? 1 : 0;
}
