/*
 * Maps a cell's colour kind to its RGB value; accepted and header text share black.
 */
#include "shell/editors/editor_rows.h"

QColor ToQColor(CellColor color) {
  switch (color) {
    case CellColor::Placeholder:
      return QColor(0, 128, 128);
    case CellColor::Red:
      return QColor(255, 0, 0);
    case CellColor::Black:
    case CellColor::Header:
      break;
  }
  return QColor(0, 0, 0);
}
