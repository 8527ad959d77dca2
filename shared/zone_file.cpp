#include "zone_file.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <limits>

ZoneFileReader::ZoneFileReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

bool ZoneFileReader::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot open %1").arg(path));
  bytes_ = file.readAll();
  if (file.error() != QFileDevice::NoError) return Fail(QStringLiteral("cannot read %1").arg(path));
  pos_ = 0;
  line_ = 1;
  return true;
}

bool ZoneFileReader::Fail(const QString& what) {
  error_ = QStringLiteral("Zone file, line %1: %2").arg(line_).arg(what);
  return false;
}

void ZoneFileReader::SkipBlanks() {
  while (pos_ < bytes_.size() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t')) ++pos_;
}

bool ZoneFileReader::AtEnd() {
  for (qsizetype p = pos_; p < bytes_.size(); ++p) {
    const char c = bytes_[p];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

bool ZoneFileReader::NextItem(QByteArray* item, bool* quoted) {
  if (AtEnd()) return Fail(QStringLiteral("the file ends inside a zone"));
  // Line ends before an item are separators already taken; skip blank lines.
  while (pos_ < bytes_.size()) {
    SkipBlanks();
    if (pos_ < bytes_.size() && (bytes_[pos_] == '\r' || bytes_[pos_] == '\n')) {
      if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
      ++line_;
      continue;
    }
    break;
  }
  *quoted = bytes_[pos_] == '"';
  if (*quoted) {
    const qsizetype close = bytes_.indexOf('"', pos_ + 1);
    if (close < 0) return Fail(QStringLiteral("a text without its closing quote"));
    *item = bytes_.mid(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    SkipBlanks();
  } else {
    qsizetype end = pos_;
    while (end < bytes_.size() && bytes_[end] != ',' && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    *item = bytes_.mid(pos_, end - pos_).trimmed();
    pos_ = end;
  }
  // Take the separator that ends the item.
  if (pos_ >= bytes_.size()) return true;
  const char c = bytes_[pos_];
  if (c == ',') {
    ++pos_;
  } else if (c == '\r' || c == '\n') {
    if (c == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  } else {
    return Fail(QStringLiteral("unexpected text after a quoted item"));
  }
  return true;
}

bool ZoneFileReader::ReadText(QString* out) {
  QByteArray item;
  bool quoted = false;
  if (!NextItem(&item, &quoted)) return false;
  *out = QString::fromLatin1(item);
  return true;
}

bool ZoneFileReader::ReadNumber(double* out) {
  QByteArray item;
  bool quoted = false;
  if (!NextItem(&item, &quoted)) return false;
  bool ok = false;
  const double value = item.toDouble(&ok);
  if (quoted || !ok || !std::isfinite(value))
    return Fail(QStringLiteral("a number was expected, not \"%1\"").arg(QString::fromLatin1(item)));
  *out = value;
  return true;
}

bool ZoneFileReader::ReadWhole(int* out) {
  double value = 0;
  if (!ReadNumber(&value)) return false;
  const double rounded = std::nearbyint(value);
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
    return Fail(QStringLiteral("a whole number out of range"));
  *out = int(rounded);
  return true;
}

bool ZoneFileReader::ReadZone(ZoneEntry* out) {
  ZoneEntry zone;
  if (!ReadWhole(&zone.moreVertices) || !ReadWhole(&zone.nestingLevel) || !ReadText(&zone.aux) ||
      !ReadText(&zone.description) || !ReadText(&zone.daysMask) || !ReadText(&zone.startHHMM) ||
      !ReadText(&zone.endHHMM))
    return false;
  int more = zone.moreVertices;
  while (more == 1) {
    ZoneVertex v;
    if (!ReadWhole(&more) || !ReadNumber(&v.lat) || !ReadNumber(&v.lon)) return false;
    zone.vertices.append(v);
  }
  *out = std::move(zone);
  return true;
}

static QByteArray Quoted(const QString& text) { return '"' + text.toLatin1() + '"'; }

QByteArray FormatZoneFile(const QString& typeLine, const QList<ZoneEntry>& zones) {
  QByteArray out = Quoted(typeLine) + "\r\n";
  for (const ZoneEntry& z : zones) {
    out += "1," + QByteArray::number(z.nestingLevel) + ',' + Quoted(z.aux) + ',' + Quoted(z.description) + ',' +
           Quoted(z.daysMask) + ',' + Quoted(z.startHHMM) + ',' + Quoted(z.endHHMM) + "\r\n";
    for (qsizetype i = 0; i < z.vertices.size(); ++i) {
      out += (i + 1 < z.vertices.size() ? "1," : "0,") + QByteArray::number(z.vertices[i].lat, 'g', 15) + ',' +
             QByteArray::number(z.vertices[i].lon, 'g', 15) + "\r\n";
    }
  }
  return out;
}

namespace {

QString TextProblem(const QString& text) {
  for (const QChar c : text) {
    if (c == QLatin1Char('"')) return QStringLiteral("a text holds a double quote");
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) return QStringLiteral("a text holds a line end");
    if (c.unicode() > 0xFF) return QStringLiteral("a text holds a character the file cannot hold");
  }
  return {};
}

}  // namespace

QString ZoneFileProblem(const QString& typeLine, const QList<ZoneEntry>& zones) {
  QString problem = TextProblem(typeLine);
  int previousLevel = 0;
  for (qsizetype i = 0; i < zones.size() && problem.isEmpty(); ++i) {
    const ZoneEntry& z = zones[i];
    for (const QString* text : {&z.aux, &z.description, &z.daysMask, &z.startHHMM, &z.endHHMM}) {
      if (problem.isEmpty()) problem = TextProblem(*text);
    }
    if (problem.isEmpty() && (z.nestingLevel < 1 || z.nestingLevel > previousLevel + 1))
      problem = QStringLiteral("a nesting level does not follow the zone before it");
    if (problem.isEmpty() && z.vertices.isEmpty()) problem = QStringLiteral("a zone has no vertex");
    for (const ZoneVertex& v : z.vertices) {
      if (problem.isEmpty() && !(std::isfinite(v.lat) && std::isfinite(v.lon)))
        problem = QStringLiteral("a vertex is not a finite number");
    }
    if (!problem.isEmpty()) problem = QStringLiteral("zone %1: %2").arg(i + 1).arg(problem);
    previousLevel = z.nestingLevel;
  }
  return problem;
}

bool SaveZoneFile(const QString& path, const QString& typeLine, const QList<ZoneEntry>& zones, QString* error) {
  const QString problem = ZoneFileProblem(typeLine, zones);
  if (!problem.isEmpty()) {
    if (error) *error = QStringLiteral("The zone file was not written: ") + problem;
    return false;
  }
  QSaveFile file(path);
  const QByteArray bytes = FormatZoneFile(typeLine, zones);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = QStringLiteral("The zone file %1 could not be written: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}
