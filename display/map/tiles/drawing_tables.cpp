/*
 * Builds the overlay's segment codes and ring patterns and passes them through the Module1
 * globals. Standard lists one quarter of each ring and lets Turned make the rest;
 * FillDrawingTables stores the result and CurrentDrawingTables reads it back.
 */
#include "map/tiles/drawing_tables.h"

using Module1::Offset;

std::vector<Offset> DrawingTables::Turned(std::span<const Offset> base) {
  const size_t n = base.size();
  std::vector<Offset> all(4 * n);
  for (size_t i = 0; i < n; ++i) {
    // With the 11 blue offsets, (8, 1) at index 1 also gives (-1, 8) at 12, (-8, -1) at 23 and (1,
    // -8) at 34.
    const auto [a, b] = base[i];
    all[i] = {a, b};
    all[i + n] = {-b, a};
    all[i + 2 * n] = {-a, -b};
    all[i + 3 * n] = {b, -a};
  }
  return all;
}

DrawingTables DrawingTables::Standard() {
  static const Offset kBlue[] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {7, 4}, {6, 5},
                                 {5, 6}, {4, 7}, {3, 8}, {2, 8}, {1, 8}};
  static const Offset kRed[] = {{7, 0}, {7, 1}, {7, 2}, {7, 3}, {6, 4}, {5, 5}, {4, 6}, {3, 7}, {2, 7}, {1, 7}};
  static const Offset kMarker[] = {{6, 0}, {6, 1}, {6, 2}, {6, 3}, {5, 4}, {4, 5}, {3, 6}, {2, 6}, {1, 6}, {5, 0},
                                   {5, 1}, {5, 2}, {5, 3}, {4, 4}, {3, 5}, {2, 5}, {1, 5}, {4, 3}, {3, 4}};
  DrawingTables t;
  t.lineCodes = {{{2, 2, 3, 3}, {3, 2, 2, 3}}};
  t.blueRing = Turned(kBlue);
  t.redRing = Turned(kRed);
  t.marker = Turned(kMarker);
  return t;
}

namespace Module1 {

void FillDrawingTables() {
  const DrawingTables t = DrawingTables::Standard();
  LineCodeTable = t.lineCodes;
  BlueRingPattern = t.blueRing;
  RedRingPattern = t.redRing;
  MarkerPattern = t.marker;
}

DrawingTables CurrentDrawingTables() {
  // MarkerPattern stands for all four tables here, since FillDrawingTables sets them together.
  if (MarkerPattern.empty()) return DrawingTables::Standard();
  return DrawingTables{LineCodeTable, BlueRingPattern, RedRingPattern, MarkerPattern};
}

}  // namespace Module1
