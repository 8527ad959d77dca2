/*
 * Turns certain navigations of a web page into messages for the program. The page object asks the
 * view about each navigation request; one that matches the prefix is refused, and its address is
 * handed on through a queued call to BeforeNavigate and then to the PageMessage signal. In the
 * other direction, field values are written by generated JavaScript, with each text quoted as a
 * literal first. The view also reloads itself after a render process crash.
 */
#include "web_page_browser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>

class WebPageBrowser::Page : public QWebEnginePage {
 public:
  Page(WebPageBrowser* owner) : QWebEnginePage(owner), owner_(owner) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    // Returning true lets the engine load the address as usual, also when the owner is already
    // gone.
    if (!owner_ || !owner_->IsPageMessage(url)) return true;
    owner_->OnMessageNavigation(url);
    return false;
  }

 private:
  QPointer<WebPageBrowser> owner_;
};

WebPageBrowser::WebPageBrowser(QWidget* parent) : QWebEngineView(parent) {
  setPage(new Page(this));
  // No menu of the engine's own (Back, Reload, Save page...): a right click is the page's to
  // handle, and a reload from there would lose the display's state of the page.
  setContextMenuPolicy(Qt::NoContextMenu);
  // A page whose render process died is loaded once more: the map would stay blank otherwise.
  connect(page(), &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            // The flag is cleared only by a successful load, so a page that crashes again before
            // finishing is not reloaded in a loop.
            if (status == QWebEnginePage::NormalTerminationStatus || reloadedAfterCrash_) return;
            reloadedAfterCrash_ = true;
            // Queued so that the reload starts after the engine's termination signal has returned.
            QMetaObject::invokeMethod(
                this, [this] { reload(); }, Qt::QueuedConnection);
          });
  connect(page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (ok) reloadedAfterCrash_ = false;
  });
}

void WebPageBrowser::SetMessagePrefix(const QString& prefix) {
  prefix_ = prefix;
  normalisedPrefix_ = NormalisedAddress(prefix);
}

bool WebPageBrowser::IsPageMessage(const QUrl& url) const {
  // Every address starts with an empty string, so without this test an unset prefix would turn all
  // navigation into messages.
  if (normalisedPrefix_.isEmpty()) return false;
  return NormalisedAddress(url.toString(QUrl::FullyEncoded)).startsWith(normalisedPrefix_);
}

void WebPageBrowser::OnMessageNavigation(const QUrl& url) {
  // The address is copied as text now, since the url reference need not outlive this call.
  const QString address = url.toString(QUrl::FullyEncoded);
  QPointer<WebPageBrowser> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, address] {
        if (!self) return;
        self->BeforeNavigate(address);
        emit self->PageMessage(address);
      },
      Qt::QueuedConnection);
}

void WebPageBrowser::Navigate(const QString& url) { load(QUrl(url)); }

void WebPageBrowser::Stop() { stop(); }

void WebPageBrowser::WriteField(const QString& form, const QString& field, const QString& value,
                                std::function<void(bool ok)> done) {
  page()->runJavaScript(FieldWriteScript(form, field, value), [done = std::move(done)](const QVariant& result) {
    if (done) done(result.toBool());
  });
}

QString WebPageBrowser::JsString(const QString& text) {
  // JSON can only quote a string inside a document, so the text goes in as a one-element array:
  // ["a\"b"] loses its first and last byte and leaves "a\"b".
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  // [ "..." ] without the brackets; the two line separators JSON allows but old scripts did not.
  QString literal = QString::fromUtf8(json.mid(1, json.size() - 2));
  literal.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
  return literal;
}

QString WebPageBrowser::FieldWriteScript(const QString& form, const QString& field, const QString& value) {
  // The three texts are filled in by one arg call, which does not scan inserted text again: a
  // value such as "%1" stays as it is. Chained calls would replace it.
  return QStringLiteral(
             "(function(){var f=document.forms[%1];if(!f)return false;var e=f.elements[%2];"
             "if(!e)return true;e.value=%3;e.dispatchEvent(new Event('change',{bubbles:true}));return true;})()")
      .arg(JsString(form), JsString(field), JsString(value));
}

QString WebPageBrowser::NormalisedAddress(const QString& address) {
  QUrl url(address);
  if (!url.isValid() || url.scheme().isEmpty()) return address;
  url.setScheme(url.scheme().toLower());
  url.setHost(url.host().toLower());
  if ((url.scheme() == QLatin1String("http") && url.port() == 80) ||
      (url.scheme() == QLatin1String("https") && url.port() == 443))
    url.setPort(-1);
  return url.toString(QUrl::FullyEncoded);
}
