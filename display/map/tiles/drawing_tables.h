#pragma once
// The fixed drawing tables of the overlay tiles: track segment codes by row and phase, and the
// three ring patterns, each a quarter circle of base offsets turned three times.
#include <array>
#include <span>
#include <vector>

#include "shell/module1.h"

struct DrawingTables {
  std::array<std::array<int, 4>, 2> lineCodes{};  // [0] centre pixel, [1] side pixels; by phase
  std::vector<Module1::Offset> blueRing;          // 44 offsets, radius 8
  std::vector<Module1::Offset> redRing;           // 40 offsets, radius 7
  std::vector<Module1::Offset> marker;            // 76 offsets, a ring two pixels thick

  static DrawingTables Standard();
  // The base offsets followed by the same list turned a quarter, a half and three quarters.
  static std::vector<Module1::Offset> Turned(std::span<const Module1::Offset> base);
};

namespace Module1 {
// Fills LineCodeTable, BlueRingPattern, RedRingPattern and MarkerPattern (start-up).
void FillDrawingTables();
// The tables as Module1 holds them (the standard ones when they were never filled).
DrawingTables CurrentDrawingTables();
}  // namespace Module1
