#pragma once
// The far ends of the display's server link on loopback: a relay socket and a data server whose
// probe and display ports are the two below the port base, as the display connects to them.
#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

struct LoopbackLinkEnds {
  // Binds the relay and finds two free neighbouring ports for probe and data; false if not.
  bool Open() {
    if (!relay.bind(QHostAddress::LocalHost, 0)) return false;
    for (int tries = 0; tries < 50 && !data.isListening(); ++tries) {
      probe.close();
      if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
      data.listen(QHostAddress::LocalHost, probe.serverPort() + 1);
    }
    return data.isListening();
  }
  int PortBase() const { return probe.serverPort() + 2; }
  quint16 RelayPort() const { return relay.localPort(); }

  QUdpSocket relay;
  QTcpServer probe, data;
};
