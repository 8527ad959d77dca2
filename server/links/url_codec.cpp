#include "url_codec.h"

#include <QByteArray>
#include <cctype>

namespace Library {

QString URL_Convert(const QString& text) {
  QString out;
  out.reserve(text.size() * 3 / 2);
  for (QChar c : text) {
    switch (c.unicode()) {
      case ' ':
        out += QLatin1Char('+');
        break;
      case '+':
        out += QLatin1String("%2B");
        break;
      case '/':
        out += QLatin1String("%2F");
        break;
      case '?':
        out += QLatin1String("%3F");
        break;
      case '%':
        out += QLatin1String("%25");
        break;
      case '#':
        out += QLatin1String("%23");
        break;
      case '&':
        out += QLatin1String("%26");
        break;
      case '\r':
        out += QLatin1String("%0D");
        break;
      case '\n':
        out += QLatin1String("%0A");
        break;
      default:
        out += c;
    }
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
    if (i + 2 >= in.size() || !isxdigit(static_cast<unsigned char>(in.at(i + 1))) ||
        !isxdigit(static_cast<unsigned char>(in.at(i + 2))))
      return std::nullopt;
    out.append(static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16)));
    i += 2;
  }
  return QString::fromUtf8(out);
}

}  // namespace Library
