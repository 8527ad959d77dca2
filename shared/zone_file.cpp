/*
 * Reads zone files item by item, and checks, formats and saves zones in the same form. On the
 * reading side the typed reads go through NextItem, which moves the shared position and line
 * counters, and ReadZone builds a zone from them; a failure stores its message through Fail and
 * comes back as false. On the writing side SaveZoneFile runs ZoneFileProblem first, because
 * FormatZoneFile writes what it is given without checking.
 */
#include "zone_file.h"

#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

ZoneFileReader::ZoneFileReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

bool ZoneFileReader::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot open %1").arg(path));
  bytes_ = file.readAll();
  // readAll returns whatever it got and has no failure result of its own, so a read error shows
  // only in error().
  if (file.error() != QFileDevice::NoError) return Fail(QStringLiteral("cannot read %1").arg(path));
  pos_ = 0;
  line_ = itemLine_ = 1;
  return true;
}

// Returns false so that callers can store the message and leave in one statement. The line comes
// from itemLine_, so NextItem sets that before it reports.
bool ZoneFileReader::Fail(const QString& what) {
  error_ = QStringLiteral("Zone file, line %1: %2").arg(itemLine_).arg(what);
  return false;
}

void ZoneFileReader::SkipBlanks() {
  while (pos_ < bytes_.size() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t')) ++pos_;
}

// Looks ahead without moving pos_ or counting lines, so calling it between zones does not affect
// later reads.
bool ZoneFileReader::AtEnd() {
  for (qsizetype p = pos_; p < bytes_.size(); ++p) {
    const char c = bytes_[p];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Takes one item and the separator after it, leaving pos_ at the start of what follows. The AtEnd
// test guarantees a byte other than a blank or line end ahead, so data[pos_] is valid once blanks
// and empty lines are skipped.
bool ZoneFileReader::NextItem(QByteArrayView* item, bool* quoted) {
  lineEnded_ = false;
  if (AtEnd()) {
    itemLine_ = line_;
    return Fail(QStringLiteral("the file ends inside a zone"));
  }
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
  itemLine_ = line_;
  const char* data = bytes_.constData();
  *quoted = data[pos_] == '"';
  if (*quoted) {
    const qsizetype close = bytes_.indexOf('"', pos_ + 1);
    if (close < 0) return Fail(QStringLiteral("a text without its closing quote"));
    *item = QByteArrayView(data + pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    SkipBlanks();
  } else {
    qsizetype end = pos_;
    while (end < bytes_.size() && data[end] != ',' && data[end] != '\r' && data[end] != '\n') ++end;
    *item = QByteArrayView(data + pos_, end - pos_).trimmed();
    pos_ = end;
  }
  // Take the separator that ends the item.
  if (pos_ >= bytes_.size()) return true;
  const char c = data[pos_];
  if (c == ',') {
    ++pos_;
  } else if (c == '\r' || c == '\n') {
    if (c == '\r' && pos_ + 1 < bytes_.size() && data[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    lineEnded_ = true;
  } else {
    return Fail(QStringLiteral("unexpected text after a quoted item"));
  }
  return true;
}

// Called between two reads of one record. NextItem skips line ends, so without this test a short
// line would silently take its missing items from the next one.
bool ZoneFileReader::MoreOnLine(const char* missing) {
  if (!lineEnded_) return true;
  return Fail(QStringLiteral("the %1 is missing").arg(QLatin1String(missing)));
}

bool ZoneFileReader::ReadText(QString* out) {
  QByteArrayView item;
  bool quoted = false;
  if (!NextItem(&item, &quoted)) return false;
  *out = QString::fromLatin1(item);
  return true;
}

bool ZoneFileReader::ReadNumber(double* out) {
  QByteArrayView item;
  bool quoted = false;
  if (!NextItem(&item, &quoted)) return false;
  // The plain decimal forms the writer makes are parsed in place; anything else (a sign, a
  // leading dot) goes through the general conversion.
  double value = 0;
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  // The whole item must be consumed: 12abc stops after 12 and is not accepted.
  bool ok = !item.isEmpty() && error == std::errc() && end == item.data() + item.size();
  if (!ok) value = item.toByteArray().toDouble(&ok);
  // from_chars accepts inf and nan, hence the finite test; a number in quotes is refused too.
  if (quoted || !ok || !std::isfinite(value))
    return Fail(QStringLiteral("a number was expected, not \"%1\"").arg(QString::fromLatin1(item)));
  *out = value;
  return true;
}

bool ZoneFileReader::ReadWhole(int* out) {
  double value = 0;
  if (!ReadNumber(&value)) return false;
  const double rounded = std::nearbyint(value);
  // Tested before the cast, since converting a double outside the range of int is undefined.
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
    return Fail(QStringLiteral("a whole number out of range"));
  *out = int(rounded);
  return true;
}

// The chain of || stops at the first failure, so the stored message names the first item that went
// wrong. The zone is built locally and moved to *out only when complete.
bool ZoneFileReader::ReadZone(ZoneEntry* out) {
  ZoneEntry zone;
  if (!ReadWhole(&zone.moreVertices) || !MoreOnLine("nesting level") || !ReadWhole(&zone.nestingLevel) ||
      !MoreOnLine("aux text") || !ReadText(&zone.aux) || !MoreOnLine("description") ||
      !ReadText(&zone.description) || !MoreOnLine("days mask") || !ReadText(&zone.daysMask) ||
      !MoreOnLine("start time") || !ReadText(&zone.startHHMM) || !MoreOnLine("end time") ||
      !ReadText(&zone.endHHMM))
    return false;
  int more = zone.moreVertices;
  // The flag read with a vertex says whether another follows, so that vertex is stored even when
  // its flag is 0. A header flag of 1, then lines with 1, 1 and 0, give three vertices; a header
  // flag other than 1 gives none.
  while (more == 1) {
    ZoneVertex v;
    if (!ReadWhole(&more) || !MoreOnLine("latitude") || !ReadNumber(&v.lat) || !MoreOnLine("longitude") ||
        !ReadNumber(&v.lon))
      return false;
    zone.vertices.append(v);
  }
  *out = std::move(zone);
  return true;
}

namespace {

void AppendQuoted(std::string& out, const QString& text) {
  out += '"';
  out += text.toLatin1().toStdString();
  out += '"';
}

// Up to 15 significant digits, as "%.15g" writes them.
void AppendNumber(std::string& out, double value) {
  // Sign, 15 digits, point, leading zeros or exponent fit in 32 characters, so the result needs no
  // error test.
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
  out.append(digits, result.ptr - digits);
}

}  // namespace

QByteArray FormatZoneFile(const QString& typeLine, const QList<ZoneEntry>& zones) {
  size_t size = 16;
  for (const ZoneEntry& z : zones) size += 64 + 44 * size_t(z.vertices.size());
  std::string out;
  out.reserve(size);
  AppendQuoted(out, typeLine);
  out += "\r\n";
  for (const ZoneEntry& z : zones) {
    // The header flag is written as 1 whatever moreVertices holds, because ReadZone reads vertex
    // lines only after a 1.
    out += "1,";
    out += std::to_string(z.nestingLevel);
    for (const QString* text : {&z.aux, &z.description, &z.daysMask, &z.startHHMM, &z.endHHMM}) {
      out += ',';
      AppendQuoted(out, *text);
    }
    out += "\r\n";
    for (qsizetype i = 0; i < z.vertices.size(); ++i) {
      out += i + 1 < z.vertices.size() ? "1," : "0,";
      AppendNumber(out, z.vertices[i].lat);
      out += ',';
      AppendNumber(out, z.vertices[i].lon);
      out += "\r\n";
    }
  }
  return QByteArray(out.data(), qsizetype(out.size()));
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
    // previousLevel starts at 0, so the first zone must have level 1. Levels may rise by one and
    // fall by any amount down to 1: 1, 2, 3, 1 passes, while 1, 3 does not.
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
  // The steps run in order and stop at the first failure; until commit succeeds, the old file
  // stays in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = QStringLiteral("The zone file %1 could not be written: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}
