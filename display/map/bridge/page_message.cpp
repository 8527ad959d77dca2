/*
 * Turns a navigation address into a letter with its arguments, and argument text into numbers.
 * MessageOf splits both address and prefix with SplitOrigin, so spelling differences in the origin
 * don't matter while the path must match exactly. Arguments leave here still encoded; the
 * dispatcher passes them through URLDecode before the number readers see them. Bad input gives an
 * empty optional, not an exception.
 */
#include <QUrl>
#include <cmath>

#include "map/bridge/page_bridge.h"
#include "run_error.h"
#include "vb_conversions.h"

namespace PageBridge {

namespace {

// "scheme://host:port" in the engine's form, and the rest of the address as it is.
std::pair<QString, QString> SplitOrigin(const QString& address) {
  const qsizetype hostStart = address.indexOf(QLatin1String("://"));
  if (hostStart < 0) return {address, {}};
  qsizetype pathStart = address.indexOf(QLatin1Char('/'), hostStart + 3);
  if (pathStart < 0) pathStart = address.size();
  QString scheme = address.left(hostStart).toLower();
  QString authority = address.mid(hostStart + 3, pathStart - hostStart - 3).toLower();
  if ((scheme == QLatin1String("http") && authority.endsWith(QLatin1String(":80"))) ||
      (scheme == QLatin1String("https") && authority.endsWith(QLatin1String(":443"))))
    authority.truncate(authority.lastIndexOf(QLatin1Char(':')));
  return {scheme + QLatin1String("://") + authority, address.mid(pathStart)};
}

}  // namespace

std::optional<PageMessage> MessageOf(const QString& url, const QString& prefix) {
  if (prefix.isEmpty()) return std::nullopt;
  const auto [urlOrigin, urlRest] = SplitOrigin(url);
  const auto [prefixOrigin, prefixRest] = SplitOrigin(prefix);
  if (urlOrigin != prefixOrigin || !urlRest.startsWith(prefixRest)) return std::nullopt;
  const QString message = urlRest.mid(prefixRest.size());
  // The bare prefix is still a message, with a null letter, so the navigation is cancelled though
  // no handler runs.
  if (message.isEmpty()) return PageMessage{QChar(), {}};
  return PageMessage{message.at(0), message.mid(1)};
}

std::optional<int32_t> WholeNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || !Vb::IsNumeric(t)) return std::nullopt;
  try {
    // Text that passes IsNumeric can still fail to convert; the RunError then becomes "no number".
    return Vb::CLng(t);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

std::optional<double> DecimalNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || !Vb::IsNumeric(t)) return std::nullopt;
  try {
    const double value = Vb::CDbl(t);
    // A NaN would slip through range checks such as fabs(x) > 90, which is false for it.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const RunError&) {
    return std::nullopt;
  }
}

}  // namespace PageBridge

namespace Module1 {

QString URLDecode(const QString& Text) {
  auto hex = [](QChar c) {
    return QByteArrayView("0123456789abcdefABCDEF").contains(c.toLatin1()) && c.unicode() < 128;
  };
  QString out;
  out.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    // A "%" without two hex digits after it is copied unchanged.
    if (Text[i] == QLatin1Char('%') && i + 2 < Text.size() && hex(Text[i + 1]) && hex(Text[i + 2])) {
      out += QChar(Text.mid(i + 1, 2).toUShort(nullptr, 16));
      // With the loop's own step this passes the whole escape, so decoded text is not decoded
      // again: "%2541" becomes "%41".
      i += 2;
    } else {
      out += Text[i];
    }
  }
  return out;
}

}  // namespace Module1
