/*
 * Serves two directions between the server and its web page. Fresh reports queue up and go out one
 * at a time: the head stays queued through its retries and leaves on success or when its time is
 * up. In the other direction, a navigation to the signalling address is intercepted, and its text
 * becomes an alert mail.
 */
#include "base_page.h"

#include <QTimer>

#include "url_codec.h"

BasePage::BasePage(Config config, PageBrowser& browser, AlertMailSink& mail, std::function<QString()> alertAddress,
                   LogWriter& log, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      browser_(browser),
      mail_(mail),
      alertAddress_(std::move(alertAddress)),
      log_(log),
      retry_(new QTimer(this)) {
  retry_->setSingleShot(true);
  connect(retry_, &QTimer::timeout, this, &BasePage::Attempt);
  browser_.SetNavigationHandler([this](const QString& url) { return WB_BeforeNavigate2(url); });
}

void BasePage::Open() {
  browser_.Navigate(QStringLiteral("about:blank"));
  browser_.Navigate(QStringLiteral("http://") + config_.site + QStringLiteral("/base.php"));
}

void BasePage::Log(QString text) { log_.WriteToLog(text); }

void BasePage::WriteFreshReport(const QString& text) {
  if (waiting_.size() >= config_.maxWaiting) {
    waiting_.dequeue();
    Log(QStringLiteral("Base page: fresh report dropped, too many waiting"));
  }
  waiting_.enqueue(text);
  // A pending write or a running retry pause already serves the queue; another Attempt would write
  // the same head twice.
  if (!writing_ && !retry_->isActive()) {
    sinceFirstAttempt_.start();
    Attempt();
  }
}

void BasePage::Attempt() {
  if (waiting_.isEmpty()) return;
  writing_ = true;
  browser_.WriteField(QStringLiteral("Form1"), QStringLiteral("TxtG"), waiting_.head(), [this](bool ok) {
    writing_ = false;
    // The limit is tested only when a write fails: with the defaults, a failure at 9900 ms still
    // gets another try, one at 10400 ms does not.
    if (!ok && sinceFirstAttempt_.elapsed() < config_.giveUpMs) {
      retry_->start(config_.retryDelayMs);
      return;
    }
    waiting_.dequeue();
    if (!ok) Log(QStringLiteral("Base page: fresh report not written to \"TxtG\" in %1 ms").arg(config_.giveUpMs));
    emit FreshReportDone(ok);
    if (!waiting_.isEmpty()) {
      // The clock restarts so that time spent on the previous report does not count against this
      // one.
      sinceFirstAttempt_.start();
      Attempt();
    }
  });
}

bool BasePage::WB_BeforeNavigate2(const QString& url) {
  const QString prefix = PageSignalPrefix();
  if (!url.startsWith(prefix, Qt::CaseSensitive)) return false;
  const QString letter = url.mid(prefix.size(), 1);
  if (letter == QLatin1String("G")) {
    // For "/dummy/GHi%21" after the site, the letter is "G" and the decoded text "Hi!".
    const std::optional<QString> text = Library::URLDecode(url.mid(prefix.size() + 1));
    if (!text)
      Log(QStringLiteral("Base page: message \"G\" refused, bad escape in \"%1\"").arg(url.mid(prefix.size() + 1)));
    else
      mail_.QueueMail(alertAddress_ ? alertAddress_() : QString(), QStringLiteral("Wandorel NOW Alert"), *text);
  }
  return true;
}
