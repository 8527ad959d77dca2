/*
 * Writes text into the form the mail gateway expects in a request line, and reads percent-escaped
 * text back. The two are not exact inverses: decoding leaves "+" as it is.
 */
#include "url_codec.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>

namespace Library {

namespace {

// The gateway's encoding: these characters and what is written for them; all others pass.
struct Escape {
  char16_t character;
  QLatin1String written;
};
const Escape kEscapes[] = {
    {u' ', QLatin1String("+")},   {u'+', QLatin1String("%2B")},  {u'/', QLatin1String("%2F")},
    {u'?', QLatin1String("%3F")}, {u'%', QLatin1String("%25")},  {u'#', QLatin1String("%23")},
    {u'&', QLatin1String("%26")}, {u'\r', QLatin1String("%0D")}, {u'\n', QLatin1String("%0A")},
};

}  // namespace

QString URL_Convert(const QString& text) {
  QString out;
  out.reserve(text.size() * 3 / 2);
  for (QChar c : text) {
    // A single pass over the input, so the "%" of a written escape is not escaped again: "&%"
    // becomes "%26%25".
    const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [c](const Escape& e) { return e.character == c.unicode(); });
    if (escape == std::end(kEscapes))
      out += c;
    else
      out += escape->written;
  }
  return out;
}

std::optional<QString> URLDecode(const QString& text) {
  const QByteArray in = text.toUtf8();
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in.at(i) != '%') {
      out.append(in.at(i));
      continue;
    }
    // Both digits must exist: "%4" is refused, "%41" gives "A".
    if (i + 2 >= in.size() || !isxdigit(static_cast<unsigned char>(in.at(i + 1))) ||
        !isxdigit(static_cast<unsigned char>(in.at(i + 2))))
      return std::nullopt;
    out.append(static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16)));
    i += 2;
  }
  // Escapes stand for bytes, so UTF-8 is read only once all are joined: "%C3%A9" is one character.
  return QString::fromUtf8(out);
}

}  // namespace Library
