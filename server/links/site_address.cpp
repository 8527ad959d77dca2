/*
 * Splits the trimmed setting at its last colon; without a colon the struct's default port stays.
 */
#include "site_address.h"

std::optional<SiteAddress> SiteAddress::Parse(const QString& value) {
  SiteAddress site;
  site.text = value.trimmed();
  const qsizetype colon = site.text.lastIndexOf(QLatin1Char(':'));
  site.host = colon < 0 ? site.text : site.text.left(colon);
  if (colon >= 0) {
    bool ok = false;
    const uint port = site.text.mid(colon + 1).toUInt(&ok);
    // "host:" is refused too, since an empty port text does not convert.
    if (!ok || port == 0 || port > 65535) return std::nullopt;
    site.port = static_cast<quint16>(port);
  }
  if (site.host.isEmpty() || site.host.contains(QLatin1Char('/')) || site.host.contains(QLatin1Char(' ')))
    return std::nullopt;
  return site;
}
