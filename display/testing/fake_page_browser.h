#pragma once
// A map browser for tests: a plain widget that records navigations and field writes, and lets
// the test send page messages as the page would.
#include <QList>
#include <QString>
#include <QWidget>

#include "page_browser.h"

class FakePageBrowser : public QWidget, public PageBrowser {
 public:
  struct FieldWrite {
    QString form;
    QString field;
    QString value;
  };

  explicit FakePageBrowser(QWidget* parent = nullptr) : QWidget(parent) {}

  void Navigate(const QString& url) override { navigations.append(url); }
  void Stop() override { ++stops; }
  void WriteField(const QString& form, const QString& field, const QString& value,
                  std::function<void(bool ok)> done) override {
    writes.append({form, field, value});
    if (done) done(pageReady);
  }

  // The page navigates to url; returns whether the display cancelled it.
  bool SendNavigation(const QString& url) { return BeforeNavigate(url); }

  // The values written to one field, in order.
  QStringList WritesOf(const QString& field) const {
    QStringList values;
    for (const FieldWrite& w : writes)
      if (w.field == field) values.append(w.value);
    return values;
  }

  QStringList navigations;
  QList<FieldWrite> writes;
  int stops = 0;
  bool pageReady = true;  // false: writes fail as on a page without its form
};
