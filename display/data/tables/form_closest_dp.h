#pragma once
// formClosestDP: the data point list window, a small tool window owned by the main window. One
// row per point: index, distance, unit, local time, speed, heading and contact pictures.
// Resting the mouse on a row frames its point on the map (every second move event) and shades
// the row. Made empty on first use; HideBox or closing destroys it.
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <vector>

#include "data/tables/nearby_points.h"
#include "long_array_2d.h"

class formClosestDP : public QWidget {
  Q_OBJECT
 public:
  explicit formClosestDP(QWidget* owner = nullptr);
  ~formClosestDP() override;

  // Rows from a max-speed list (1 To 3, 0 To k): entries that name no point are left out.
  void LLoad(const LongArray2D& List);
  // Rows from a ranked list (its speed column always in mph), without showing the window.
  void FillRows(const std::vector<PointListRow>& rows, bool speedInUnitOfMeasure);
  // Frames row Index's point and shades the row, on every second call.
  void ShowRowPoint(int Index);
  void HighlightRow(int Index);
  // The nearby command with nothing near: only the address line stays.
  void ShowAddressOnly();

  // Client-area height in twips (15 to a pixel).
  int HeightTwips() const { return height() * 15; }
  int RowCount() const { return int(txtIdx.size()) - 1; }

  QLabel* lblReverseGeoCode = nullptr;
  QLabel *lblIdx = nullptr, *lblDst = nullptr, *lblUnt = nullptr, *lblTim = nullptr, *lblSpd = nullptr;
  // Element 0 of each array is the hidden template on the header's line.
  std::vector<QLineEdit*> txtIdx, txtDst, txtUnt, txtTim, txtSpd;
  std::vector<QLabel*> imgDir, imgAPt;
  std::vector<int> imgDirNumber, imgAPtNumber;  // the picture each shows

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void AddRow(const PointListRow& row, bool speedInUnitOfMeasure);
  void SetClientHeightTwips(int twips);
  std::array<std::vector<QLineEdit*>*, 5> TextColumns() { return {&txtIdx, &txtDst, &txtUnt, &txtTim, &txtSpd}; }

  bool rowToggle_ = false;
};

// The one data point list window, loaded on first use.
formClosestDP& ClosestDP();
formClosestDP* ClosestDPIfLoaded();
void UnloadClosestDP();
