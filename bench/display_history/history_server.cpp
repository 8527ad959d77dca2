/*
 * Runs a display link on its own thread, while the fake relay answers lookups on the caller's
 * thread, whose event loop must therefore run. Work on the link goes through a context object
 * living in the link's thread: start and stop block the caller, live frames are queued.
 */
#include "history_server.h"

#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>
#include <cstdio>
#include <memory>

#include "display_link.h"
#include "library.h"
#include "settings_store.h"

namespace {

class StderrLog : public LogWriter {
 public:
  void WriteToLog(QString& text) override {
    std::fprintf(stderr, "server log: %s\n", qPrintable(text));
    text.clear();
  }
};

}  // namespace

bool ServeFakeRelay(QUdpSocket& relay) {
  // Port 0 lets the system pick a free port, which localPort() then supplies to the settings
  // below.
  if (!relay.bind(QHostAddress::LocalHost, 0)) return false;
  QObject::connect(&relay, &QUdpSocket::readyRead, [&relay] {
    while (relay.hasPendingDatagrams()) {
      const QNetworkDatagram d = relay.receiveDatagram();
      const QByteArray body = "7F0000014A3B";
      relay.writeDatagram(Hash::HashCode(body, false, Hash::HashKeys{}) + body, d.senderAddress(),
                          static_cast<quint16>(d.senderPort()));
    }
  });
  Library::InitSettings(SettingsStore::Variant::Display);
  Library::SaveStartup("Relay Host", "127.0.0.1");
  Library::SaveStartup("Relay Port", QString::number(relay.localPort()));
  return true;
}

std::function<void()> ServeHistory(const QString& dataFolder, int portBase,
                                   std::function<void(const QByteArray&)>* sendLive) {
  auto* thread = new QThread;
  thread->start();
  auto* context = new QObject;
  context->moveToThread(thread);
  auto log = std::make_shared<StderrLog>();
  DisplayLink* link = nullptr;
  // Blocking keeps the locals captured by reference valid and sets link before the lambdas below
  // copy it.
  QMetaObject::invokeMethod(
      context,
      [&] {
        link = new DisplayLink(dataFolder, Hash::HashKeys{}, *log);
        link->Listen(QHostAddress::LocalHost, static_cast<quint16>(portBase - 2), static_cast<quint16>(portBase - 1));
      },
      Qt::BlockingQueuedConnection);
  if (sendLive)
    *sendLive = [context, link](const QByteArray& frame) {
      QMetaObject::invokeMethod(
          context, [link, frame] { link->SendFrame(frame); }, Qt::QueuedConnection);
    };
  // Holds log because the link was given only a reference to it. Call this once, and sendLive
  // never afterwards, since link and context are deleted here.
  return [thread, context, link, log] {
    QMetaObject::invokeMethod(
        context,
        [link, context] {
          delete link;
          delete context;
        },
        Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
  };
}
