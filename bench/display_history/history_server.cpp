#include "history_server.h"

#include <QThread>
#include <cstdio>
#include <memory>

#include "display_link.h"

namespace {

class StderrLog : public LogWriter {
 public:
  void WriteToLog(QString& text) override {
    std::fprintf(stderr, "server log: %s\n", qPrintable(text));
    text.clear();
  }
};

}  // namespace

std::function<void()> ServeHistory(const QString& dataFolder, int portBase) {
  auto* thread = new QThread;
  thread->start();
  auto* context = new QObject;
  context->moveToThread(thread);
  auto log = std::make_shared<StderrLog>();
  DisplayLink* link = nullptr;
  QMetaObject::invokeMethod(
      context,
      [&] {
        link = new DisplayLink(dataFolder, Hash::HashKeys{}, *log);
        link->Listen(QHostAddress::LocalHost, static_cast<quint16>(portBase - 2), static_cast<quint16>(portBase - 1));
      },
      Qt::BlockingQueuedConnection);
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
