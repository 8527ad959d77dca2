#pragma once
// The hot keys' help texts: the key help dictionary (one entry per caption of the keyboard
// picture, in a fixed order), the picture's 58 key labels, and the two columns of the key table.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace Module1 {

// Key caption -> help text, in the order the entries were added.
class KeyHelpDictionary {
 public:
  void Add(const QString& key, const QString& text) { entries_.emplace_back(key, text); }
  QString Item(const QString& key) const;
  bool Exists(const QString& key) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<std::pair<QString, QString>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<QString, QString>> entries_;
};

inline KeyHelpDictionary KeyHelp;
// Builds KeyHelp anew with its 55 entries.
void BuildKeyHelp();

}  // namespace Module1

namespace KeyboardPicture {

struct KeyLabel {
  QString caption;
  int left = 0;  // twips inside the keyboard panel
  int top = 0;
  int width = 255;
  bool tinted = false;  // a hot key: light yellow
  bool bold = false;    // one-character keys and "space"
};
// Elements 0..57, left to right, row by row.
const std::vector<KeyLabel>& KeyLabels();

// The key table's two columns, every line ending in CR LF.
QString KeyColumn();       // Text2
QString FunctionColumn();  // Text1

}  // namespace KeyboardPicture
