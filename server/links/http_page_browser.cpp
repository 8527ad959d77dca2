#include "http_page_browser.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

int Status(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

// Only the status and the Location of an answer count: its body is dropped as it comes, and an
// answer that has not ended after timeoutMs is cut off, however busily the site keeps sending.
void Bound(QNetworkReply* reply, int timeoutMs) {
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
  QTimer::singleShot(timeoutMs, reply, [reply] { reply->abort(); });
}

}  // namespace

HttpPageBrowser::HttpPageBrowser(int timeoutMs, QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), timeoutMs_(timeoutMs) {
  network_->setProxy(QNetworkProxy::NoProxy);  // the site is reached directly
  network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void HttpPageBrowser::Navigate(const QString& url) {
  if (BeforeNavigate(url)) return;
  const QUrl target(url);
  if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")) {
    shown_ = target;  // about:blank
    return;
  }
  Get(target, 0);
}

void HttpPageBrowser::Get(const QUrl& url, int hops) {
  QNetworkRequest request(url);
  request.setTransferTimeout(timeoutMs_);
  QNetworkReply* reply = network_->get(request);
  Bound(reply, timeoutMs_);
  // The page's address counts from the start: a site that was down at start-up gets the form
  // posted once it is up again.
  shown_ = url;
  connect(reply, &QNetworkReply::finished, this, [this, reply, hops] {
    reply->deleteLater();
    FollowRedirect(reply, hops);
  });
}

bool HttpPageBrowser::FollowRedirect(QNetworkReply* reply, int hops) {
  const int status = Status(reply);
  if (status < 300 || status > 399 || !reply->hasRawHeader("Location")) return false;
  // The Location as sent (a page message is compared and decoded as text); a relative one is
  // resolved against the page.
  const QByteArray raw = reply->rawHeader("Location").trimmed();
  const QUrl parsed = QUrl::fromEncoded(raw);
  const QString location =
      parsed.isRelative() ? reply->url().resolved(parsed).toString(QUrl::FullyEncoded) : QString::fromLatin1(raw);
  if (BeforeNavigate(location)) return true;
  if (hops + 1 >= kMaxRedirects) return true;
  Get(QUrl(location), hops + 1);
  return true;
}

void HttpPageBrowser::WriteField(const QString& /*form: the page's only form*/, const QString& field,
                                 const QString& value, std::function<void(bool)> done) {
  if (shown_.scheme() != QLatin1String("http") && shown_.scheme() != QLatin1String("https")) {
    QMetaObject::invokeMethod(
        this, [done] { done(false); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest request(shown_);
  request.setTransferTimeout(timeoutMs_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  const QByteArray body = QUrl::toPercentEncoding(field) + '=' + QUrl::toPercentEncoding(value);
  QNetworkReply* reply = network_->post(request, body);
  Bound(reply, timeoutMs_);
  connect(reply, &QNetworkReply::finished, this, [this, reply, done] {
    reply->deleteLater();
    const int status = Status(reply);
    const bool written = status >= 200 && status <= 399;
    done(written);
    if (written) FollowRedirect(reply, 0);
  });
}
