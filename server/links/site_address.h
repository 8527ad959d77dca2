#pragma once
// The "Web Site" setting: host[:port] of the web site (base page, mail gateway); port 80
// when none is given.
#include <QString>
#include <optional>

struct SiteAddress {
  QString host;
  quint16 port = 80;
  QString text;  // as set: goes into URLs and the "Host:" line

  static std::optional<SiteAddress> Parse(const QString& value);
};
