#pragma once
// The base page's browser without a desktop or a web engine: a small HTTP client of the web
// site (the server runs as a service).
//   Navigate(url)          GET url. A redirect is the page navigating: its Location goes
//                          through the navigation handler and is followed only when not
//                          cancelled (at most kMaxRedirects in a row). "about:blank" is local.
//   WriteField(form, f, v) submits the shown page's form: POST <shown page>, Content-Type
//                          application/x-www-form-urlencoded, body f "=" v (percent-encoded
//                          UTF-8). 2xx or 3xx: written. A 3xx Location is the page's message
//                          (e.g. "http://<site>/dummy/G<escaped text>") and is handled as above.
//                          Anything else, or no answer within the timeout: not written.
// Answer bodies are dropped unread; an answer still running after the timeout is cut off.
#include <QObject>
#include <QUrl>

#include "page_browser.h"

class QNetworkAccessManager;
class QNetworkReply;

class HttpPageBrowser : public QObject, public PageBrowser {
  Q_OBJECT
 public:
  static constexpr int kMaxRedirects = 5;

  explicit HttpPageBrowser(int timeoutMs = 5000, QObject* parent = nullptr);

  void Navigate(const QString& url) override;
  void WriteField(const QString& form, const QString& field, const QString& value,
                  std::function<void(bool ok)> done) override;
  QString ShownPage() const { return shown_.toString(); }

 private:
  void Get(const QUrl& url, int hops);
  // Handles a redirect answer; true when reply was one.
  bool FollowRedirect(QNetworkReply* reply, int hops);

  QNetworkAccessManager* network_;
  int timeoutMs_;
  QUrl shown_;
};
