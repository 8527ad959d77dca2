#pragma once
// What a program needs of a browser that shows a page of the web site (the data server's base
// page, the display's map page): navigate, stop, write a field of a form of the shown page, and
// let the owner see (and cancel) every navigation before it happens: page messages arrive as
// navigations to the site's signalling address.
#include <QString>
#include <functional>

class PageBrowser {
 public:
  virtual ~PageBrowser() = default;

  // WB_BeforeNavigate2: called before each navigation; answering true cancels it.
  using NavigationHandler = std::function<bool(const QString& url)>;
  void SetNavigationHandler(NavigationHandler handler) { onNavigate_ = std::move(handler); }

  virtual void Navigate(const QString& url) = 0;
  // Stops loading the shown page; what was loaded stays.
  virtual void Stop() {}
  // Writes value into field of form on the shown page; done(false) when the page or its form
  // is not there. done runs later, from the event loop.
  virtual void WriteField(const QString& form, const QString& field, const QString& value,
                          std::function<void(bool ok)> done) = 0;

 protected:
  bool BeforeNavigate(const QString& url) { return onNavigate_ && onNavigate_(url); }

 private:
  NavigationHandler onNavigate_;
};
