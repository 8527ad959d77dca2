#pragma once
// Draws every unit's column from its packet map into one picture, a unit at a time, letting
// window events run between units.
#include <QString>
#include <QStringList>
#include <functional>

#include "log_picture.h"

class LogDrawing {
 public:
  LogDrawing(QString dataPath, QStringList unitIds);

  const QString& DataPath() const { return dataPath_; }
  const QStringList& UnitIDs() const { return unitIds_; }
  const LogPicture& Picture() const { return picture_; }

  // Draws units 1 ... n, calling letEventsRun after each one. A call that comes while a drawing
  // runs (from inside letEventsRun, say a second "Redraw") does not draw inside the first: the
  // running drawing starts over at unit 1 instead, so every column is read again after the call.
  void DrawAll(const std::function<void()>& letEventsRun);

  // Reads unit (from 1)'s packet map and paints its column over the old one.
  void DrawUnitLog(int unit);

  // Ends a running drawing after its current unit and refuses further ones (window closing).
  void Stop() { stopped_ = true; }
  bool Drawing() const { return drawing_; }

 private:
  QString dataPath_;
  QStringList unitIds_;
  LogPicture picture_;
  bool drawing_ = false;
  bool restart_ = false;
  bool stopped_ = false;
};
