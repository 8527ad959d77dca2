#pragma once
// The base page "base.php" of the web site, shown in the server's browser:
//  - the fresh-position report of a partial packet is written into its field "TxtG" of the
//    form "Form1"; a write that fails is tried again after a pause, and given up (with a log
//    line) after a bounded time, without holding the packet worker;
//  - the page answers with its message "G": a navigation to "http://" <site> "/dummy/" "G" and
//    the text escaped as %XX; the server queues a NOW alert mail with the decoded text.
// Every navigation to the signalling address is cancelled, whatever its letter.
#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <QString>
#include <functional>

#include "page_browser.h"
#include "record_sinks.h"

class QTimer;

class BasePage : public QObject, public BasePageSink {
  Q_OBJECT
 public:
  struct Config {
    QString site = QStringLiteral("127.0.0.1:18780");  // "Web Site": host[:port]
    int retryDelayMs = 500;
    int giveUpMs = 10000;
    int maxWaiting = 64;  // reports waiting beyond this drop the oldest
  };

  BasePage(Config config, PageBrowser& browser, AlertMailSink& mail, std::function<QString()> alertAddress,
           LogWriter& log, QObject* parent = nullptr);

  // Start-up: about:blank, then the base page.
  void Open();
  QString PageSignalPrefix() const { return QStringLiteral("http://") + config_.site + QStringLiteral("/dummy/"); }

  // BasePageSink
  void WriteFreshReport(const QString& text) override;

  // WB_BeforeNavigate2: true cancels the navigation.
  bool WB_BeforeNavigate2(const QString& url);

 signals:
  void FreshReportDone(bool written);

 private:
  void Attempt();
  void Log(QString text);

  Config config_;
  PageBrowser& browser_;
  AlertMailSink& mail_;
  std::function<QString()> alertAddress_;
  LogWriter& log_;
  QQueue<QString> waiting_;
  bool writing_ = false;
  QElapsedTimer sinceFirstAttempt_;
  QTimer* retry_;
};
