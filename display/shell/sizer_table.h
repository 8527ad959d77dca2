#pragma once
// The 32 sizer pieces along the borderless window's edges: size, pointer shape, how a drag
// changes the window's left, top, width and height, and where the layout places each piece for
// a window W x H (c and m are the edges' middles: (W - 24) \ 2 and (H - 24) \ 2).
#include <Qt>
#include <array>

struct SizerPiece {
  int width;   // 0: the window's width (a line piece)
  int height;  // 0: the window's height
  Qt::CursorShape cursor;
  int left, top, widthBy, heightBy;  // multipliers of dX and dY

  int Width(int W) const { return width == 0 ? W : width; }
  int Height(int H) const { return height == 0 ? H : height; }
};

inline constexpr Qt::CursorShape kNwse = Qt::SizeFDiagCursor;
inline constexpr Qt::CursorShape kNesw = Qt::SizeBDiagCursor;
inline constexpr Qt::CursorShape kWe = Qt::SizeHorCursor;
inline constexpr Qt::CursorShape kNs = Qt::SizeVerCursor;
inline constexpr Qt::CursorShape kMove = Qt::SizeAllCursor;

inline constexpr std::array<SizerPiece, 32> kSizerPieces{{
    {4, 12, kNwse, 1, 1, -1, -1}, {4, 12, kWe, 1, 0, -1, 0}, {4, 12, kWe, 1, 0, -1, 0},    {6, 24, kMove, 1, 1, 0, 0},
    {4, 12, kWe, 1, 0, -1, 0},    {4, 12, kWe, 1, 0, -1, 0}, {4, 12, kNesw, 1, 0, -1, 1},  {1, 0, kWe, 1, 0, -1, 0},
    {12, 4, kNesw, 1, 0, -1, 1},  {12, 4, kNs, 0, 0, 0, 1},  {12, 4, kNs, 0, 0, 0, 1},     {24, 6, kMove, 1, 1, 0, 0},
    {12, 4, kNs, 0, 0, 0, 1},     {12, 4, kNs, 0, 0, 0, 1},  {12, 4, kNwse, 0, 0, 1, 1},   {0, 1, kNs, 0, 0, 0, 1},
    {4, 12, kNwse, 0, 0, 1, 1},   {4, 12, kWe, 0, 0, 1, 0},  {4, 12, kWe, 0, 0, 1, 0},     {6, 24, kMove, 1, 1, 0, 0},
    {4, 12, kWe, 0, 0, 1, 0},     {4, 12, kWe, 0, 0, 1, 0},  {4, 12, kNesw, 0, 1, 1, -1},  {1, 0, kWe, 0, 0, 1, 0},
    {12, 4, kNesw, 0, 1, 1, -1},  {12, 4, kNs, 0, 1, 0, -1}, {12, 4, kNs, 0, 1, 0, -1},    {24, 6, kMove, 1, 1, 0, 0},
    {12, 4, kNs, 0, 1, 0, -1},    {12, 4, kNs, 0, 1, 0, -1}, {12, 4, kNwse, 1, 1, -1, -1}, {0, 1, kNs, 0, 1, 0, -1},
}};

struct PiecePlace {
  int left;
  int top;
};

inline PiecePlace SizerPlace(int k, int W, int H) {
  const int c = (W - 24) / 2;
  const int m = (H - 24) / 2;
  const std::array<PiecePlace, 32> places{{
      {0, 0},          {0, 16},    {0, m - 16},     {0, m},          {0, m + 28},     {0, H - 28},     {0, H - 12},
      {0, 0},          {0, H - 4}, {16, H - 4},     {c - 16, H - 4}, {c, H - 6},      {c + 28, H - 4}, {W - 28, H - 4},
      {W - 12, H - 4}, {0, H - 1}, {W - 4, H - 12}, {W - 4, H - 28}, {W - 4, m + 28}, {W - 6, m},      {W - 4, m - 16},
      {W - 4, 16},     {W - 4, 0}, {W - 1, 0},      {W - 12, 0},     {W - 28, 0},     {c + 28, 0},     {c, 0},
      {c - 16, 0},     {16, 0},    {0, 0},          {0, 0},
  }};
  return places[k];
}
