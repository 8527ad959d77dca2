#pragma once
// The embedded browser on a desktop: a web view that shows a page of the web site. Navigations
// of any frame under the message prefix are page messages: the engine is told to drop them,
// and the owner's navigation handler sees them afterwards from a queued call, never inside the
// engine's own callback. Field writes run a small script that sets the value and dispatches a
// "change" event, so an equal value written again is still a new command.
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "page_browser.h"

class WebPageBrowser : public QWebEngineView, public PageBrowser {
  Q_OBJECT
 public:
  explicit WebPageBrowser(QWidget* parent = nullptr);

  // Navigations whose address starts with this one (after both are normalised as the engine
  // normalises them: scheme and host in lower case, default port dropped) are page messages.
  void SetMessagePrefix(const QString& prefix);
  const QString& MessagePrefix() const { return prefix_; }
  bool IsPageMessage(const QUrl& url) const;

  void Navigate(const QString& url) override;
  void Stop() override;
  // done(false) when the page has no such form; a missing field of the form is ignored.
  void WriteField(const QString& form, const QString& field, const QString& value,
                  std::function<void(bool ok)> done) override;

  // The script text of a field write (tests read it).
  static QString FieldWriteScript(const QString& form, const QString& field, const QString& value);
  // A text as a JavaScript string literal.
  static QString JsString(const QString& text);
  // Scheme and host in lower case, port 80 of http dropped, as the engine reports addresses.
  static QString NormalisedAddress(const QString& address);

 signals:
  void PageMessage(const QString& url);

 private:
  class Page;
  friend class Page;
  void OnMessageNavigation(const QUrl& url);

  QString prefix_;
  QString normalisedPrefix_;
  bool reloadedAfterCrash_ = false;  // one reload per crash of a page that had loaded
};
