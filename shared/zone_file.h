#pragma once
// Reader (and writer) of the zone file "ZoneMenus.txt".
//
// Items are separated by "," or a line end (CR LF, LF or CR); texts stand in double quotes with
// nothing escaped, numbers unquoted with "." as the decimal mark (any decimal form, exponent
// allowed). One byte per character.
//   line 1:       "Alerted" | "Non-Alert"                         (the type line)
//   per zone:     MoreVertices(1), NestingLevel, "Aux", "Description", "DaysMask", "StartHHMM", "EndHHMM"
//   per vertex:   MoreVertices (1: another vertex follows, 0: last), latitude, longitude
// Zones come depth-first: a zone's subzones (NestingLevel + 1) follow it before its next sibling.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct ZoneVertex {
  double lat = 0;
  double lon = 0;
};

struct ZoneEntry {
  int moreVertices = 1;
  int nestingLevel = 1;
  QString aux, description, daysMask, startHHMM, endHHMM;
  QList<ZoneVertex> vertices;
};

class ZoneFileReader {
 public:
  explicit ZoneFileReader(QByteArray bytes);
  // Reads the whole file; false (with Error()) when it cannot be read.
  bool Load(const QString& path);

  // True when nothing but blanks and line ends is left.
  bool AtEnd();
  bool ReadText(QString* out);
  bool ReadNumber(double* out);
  bool ReadWhole(int* out);  // a number rounded to a whole one, halves to even

  bool ReadTypeLine(QString* out) { return ReadText(out); }
  // A header and its vertex lines (vertex lines follow while the MoreVertices read last is 1).
  bool ReadZone(ZoneEntry* out);

  const QString& Error() const { return error_; }

 private:
  // The item as a view into the file bytes, valid while the reader lives.
  bool NextItem(QByteArrayView* item, bool* quoted);
  // A header's or a vertex's items stand on one line: false when the last item ended its line.
  bool MoreOnLine(const char* missing);
  bool Fail(const QString& what);
  void SkipBlanks();

  QByteArray bytes_;
  qsizetype pos_ = 0;
  int line_ = 1;
  int itemLine_ = 1;        // the line of the item read last: errors are reported there
  bool lineEnded_ = false;  // the item read last ended its line
  QString error_;
};

// The file text for a type line and zones in file order (CR LF line ends, 15 significant digits).
QByteArray FormatZoneFile(const QString& typeLine, const QList<ZoneEntry>& zones);

// Why these zones cannot be written so that a reader reads them back, or an empty text when
// they can: a text holding a quote, a line end or a character outside Latin-1 (texts have no
// escape, one byte a character); a zone without vertices or with a number that is not finite; a
// nesting level that does not follow the zone before it.
QString ZoneFileProblem(const QString& typeLine, const QList<ZoneEntry>& zones);

// Replaces the zone file as a whole: the bytes go to a temporary file in the same folder, which
// is then renamed over the old one, so a crash or a failed write leaves the old file or the new
// one, never a torn one. Refuses (false, with the reason in *error) what ZoneFileProblem finds.
bool SaveZoneFile(const QString& path, const QString& typeLine, const QList<ZoneEntry>& zones, QString* error);
