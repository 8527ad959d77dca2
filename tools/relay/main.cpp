// wandorel_relay: the relay service that tells a display where its data server is.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include "relay_service.h"
#include "tool_options.h"

// Reads the options, starts one RelayService and runs the event loop that feeds it. The main
// options are checked before the socket is bound: a bad value ends the program with 2, a failed
// bind with 1. The relay's clock is a lambda that refers to a local timer, so that timer must be
// declared before the relay and outlive it.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("wandorel_relay");

  QCommandLineParser parser;
  parser.setApplicationDescription("Relay service: records data servers' status reports and answers lookups.");
  parser.addHelpOption();
  ToolOptions::AddListenOption(parser, "UDP", "127.0.0.2:2435");
  parser.addOption({"expire-seconds", "Forget a server that has not reported for this long.", "seconds", "180"});
  parser.addOption({"dummy-to", "Ask every reporting server to send \"Dummy\" to this address.", "host:port"});
  ToolOptions::AddHashOptions(parser);
  parser.process(app);

  const auto listen = ToolOptions::ParseEndpoint(parser.value("listen"), 2435);
  bool expiryOk = false;
  const int expirySeconds = parser.value("expire-seconds").toInt(&expiryOk);
  const auto keys = ToolOptions::HashKeysFromOptions(parser);
  if (!listen || !expiryOk || expirySeconds <= 0 || !keys) return ToolOptions::Fail("bad option; see --help");
  RelayService::Options options;
  options.bindAddress = listen->address;
  options.port = listen->port;
  options.keys = *keys;
  // Widened before the multiplication, as 3,000,000 seconds make 3,000,000,000 ms, more than a
  // 32-bit int holds.
  options.expiryMs = int64_t(expirySeconds) * 1000;
  if (parser.isSet("dummy-to")) {
    // The default port 0 stands for "none given", so a bare host and "host:0" are both refused
    // below.
    const auto target = ToolOptions::ParseEndpoint(parser.value("dummy-to"), 0);
    if (!target || target->port == 0) return ToolOptions::Fail("--dummy-to needs host:port");
    options.dummyTarget = RelayTarget{target->address, target->port};
  }

  QElapsedTimer clock;
  clock.start();
  RelayService relay(
      options, [&clock] { return clock.elapsed(); }, ToolOptions::StderrLog);
  if (!relay.Start()) return 1;
  return app.exec();
}
