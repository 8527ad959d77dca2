/*
 * Holds the wording of the hot-key help and works out where each key of the keyboard picture lies.
 * BuildKeyHelp fills the global KeyHelp, which has to happen before the first lookup, while
 * KeyLabels builds its list once, on first use. Captions tie the two together: the caption of a
 * key label is the dictionary key of its help text. The two column functions return a separate
 * listing whose lines pair up by position, so a changed hot key has to be followed up in each
 * place.
 */
#include "shell/help/key_help.h"

namespace Module1 {

// Searches in the order of adding, so the first of two equal keys wins. An unknown key gives a
// null string, which compares equal to the empty text of a key without a function; Exists tells
// the two apart.
QString KeyHelpDictionary::Item(const QString& key) const {
  for (const auto& [k, text] : entries_)
    if (k == key) return text;
  return {};
}

// Matches the caption exactly, case included, and is true for an entry with empty text too.
bool KeyHelpDictionary::Exists(const QString& key) const {
  for (const auto& entry : entries_)
    if (entry.first == key) return true;
  return false;
}

void BuildKeyHelp() {
  const QString digitText = QStringLiteral(
      "N: Display only mobile unit #N\r\n\r\n<shift>N: Toggle display of mobile unit #N\r\n\r\n"
      "<ctrl>N: Move time interval back N intervals\r\n\r\n<ctrl><shift>N: Move time interval forward N intervals");
  const std::pair<char, const char*> letters[] = {
      {'A', "Display all mobile units"},
      {'C', "Toggle StreetView map overlay"},
      {'F', "Fit map to all mobile units"},
      {'H', "Display \"hybrid view\" of map"},
      {'I', "Zoom in (in time) to 1/3 the interval"},
      {'M', "Display \"map view\" of map"},
      {'N', "Display nearby datapoints table"},
      {'O', "Zoom out (in time) to 3x the interval"},
      {'P', "Display max speed table"},
      {'R', "Reload current data"},
      {'S', "Display \"satellite view\" of map"},
      {'T', "Toggle tracking data visibility"},
      {'V', "Toggle StreetView 360\xC2\xBA Panorama"},
      {'X', "Return to current day, 24-hr display"},
      {'Z', "Toggle alert zones visibility"},
  };
  KeyHelpDictionary help;
  // A letter without a row in the table, such as Q, still gets an entry, with empty text, so its
  // caption is known.
  for (char c = 'A'; c <= 'Z'; ++c) {
    QString text;
    for (const auto& [key, value] : letters)
      if (key == c) text = QString::fromUtf8(value);
    help.Add(QString(QChar(c)), text);
  }
  help.Add(QStringLiteral("0"), QStringLiteral("Display all mobile units"));
  // The digits 1 to 9 share one text in which N stands for the digit.
  for (char c = '1'; c <= '9'; ++c) help.Add(QString(QChar(c)), digitText);
  for (const char* key : {"`", "-", "=", "[", "]", "\\", ";", "'", ",", ".", "/", "space", "ctl", "alt", "shft", "caps",
                          "tab", "cr", "bk"}) {
    const QString k = QString::fromLatin1(key);
    // Only the brackets have a text here; the other seventeen captions are entered empty.
    help.Add(k, k == "["   ? QStringLiteral("Move time interval back 1 period")
                : k == "]" ? QStringLiteral("Move time interval forward 1 period")
                           : QString());
  }
  // Replacing the whole dictionary keeps a second call from appending the entries twice.
  KeyHelp = std::move(help);
}

}  // namespace Module1

namespace KeyboardPicture {

namespace {

std::vector<KeyLabel> MakeLabels() {
  // The one-character keys that BuildKeyHelp gives a text, except 0, which has a text but stays
  // grey. The list is kept by hand, so a new hot key has to be added here as well.
  const QString tinted = QStringLiteral("123456789RTIOP[]ASFHZXCVNM");
  struct Row {
    int top;
    std::vector<std::pair<QString, int>> words;  // caption, width; 0 for a character key
  };
  // Each row starts at left 0; a character key is 240 twips on from the previous key's left,
  // a word key's successor starts at its left + its width - 15.
  const Row rows[] = {
      {0,
       {{"`", 0},
        {"1", 0},
        {"2", 0},
        {"3", 0},
        {"4", 0},
        {"5", 0},
        {"6", 0},
        {"7", 0},
        {"8", 0},
        {"9", 0},
        {"0", 0},
        {"-", 0},
        {"=", 0},
        {"bk", 375}}},
      {240,
       {{"tab", 375},
        {"Q", 0},
        {"W", 0},
        {"E", 0},
        {"R", 0},
        {"T", 0},
        {"Y", 0},
        {"U", 0},
        {"I", 0},
        {"O", 0},
        {"P", 0},
        {"[", 0},
        {"]", 0},
        {"\\", 0}}},
      {480,
       {{"caps", 495},
        {"A", 0},
        {"S", 0},
        {"D", 0},
        {"F", 0},
        {"G", 0},
        {"H", 0},
        {"J", 0},
        {"K", 0},
        {"L", 0},
        {";", 0},
        {"'", 0},
        {"cr", 375}}},
      {720,
       {{"shft", 615},
        {"Z", 0},
        {"X", 0},
        {"C", 0},
        {"V", 0},
        {"B", 0},
        {"N", 0},
        {"M", 0},
        {",", 0},
        {".", 0},
        {"/", 0},
        {"shft", 495}}},
      {960, {{"ctl", 375}, {"alt", 375}, {"space", 2055}, {"alt", 375}, {"ctl", 375}}},
  };
  std::vector<KeyLabel> labels;
  for (const Row& row : rows) {
    int left = 0;
    for (const auto& [caption, width] : row.words) {
      KeyLabel label;
      label.caption = caption;
      label.left = left;
      label.top = row.top;
      label.width = width ? width : 255;
      label.tinted = caption.size() == 1 && tinted.contains(caption);
      label.bold = caption.size() == 1 || caption == "space";
      labels.push_back(label);
      // Neighbours overlap by 15 twips, one pixel, so their borders share a line. In the top row
      // 13 keys of 240 put "bk" at 3120, and 3120 + 375 = 3495; the second row ends there too,
      // with 360 + 12 * 240 + 255.
      left += width ? width - 15 : 240;
    }
  }
  return labels;
}

}  // namespace

const std::vector<KeyLabel>& KeyLabels() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<KeyLabel> labels = MakeLabels();
  return labels;
}

// Line k here belongs to line k of FunctionColumn, 22 lines in each with the heading, so a line
// added or moved here needs the same there.
QString KeyColumn() {
  return QStringLiteral(
      "Hot Key\r\n1-9\r\n<Shift>1-9\r\n<Ctrl>1-9\r\n<Ctrl><Shift>\r\nA\r\nC\r\nF\r\nH\r\nI\r\nM\r\nN\r\nO\r\nP\r\n"
      "R\r\nS\r\n<Ctrl>T\r\nV\r\n<Ctrl>Z\r\nX\r\n]\r\n[\r\n");
}

// Several lines have a space before their CR LF; the tests compare some of them exactly, the
// heading included.
QString FunctionColumn() {
  return QString::fromUtf8(
      "Function \r\nDisplay only mobile unit #N \r\nToggle display of mobile unit #N\r\n"
      "Move time interval back N periods \r\nMove time interval forward N periods \r\nDisplay all mobile units \r\n"
      "Toggle StreetView map overlay\r\nFit map to all mobile units\r\nDisplay \"hybrid view\" of map \r\n"
      "Zoom in (in time) to 1/3 the interval\r\nDisplay \"map view\" of map \r\nDisplay nearby datapoints table \r\n"
      "Zoom out (in time) to 3x the interval\r\nDisplay max speed table \r\nReload current data\r\n"
      "Display \"satellite view\" of map \r\nToggle tracking data visibility \r\n"
      "Toggle StreetView 360\xC2\xBA Panorama\r\nToggle alert zones visibility \r\n"
      "Return to current day, 24-hr display \r\nMove time interval forward 1 period \r\n"
      "Move time interval back 1 period \r\n");
}

}  // namespace KeyboardPicture
