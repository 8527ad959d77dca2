#pragma once
// "Form1", the log viewer's window: the menu item "&Redraw", the picture "Pic" with one column
// per unit, and the scroll bar "HS" below it.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "log_drawing.h"

class QAction;
class QScrollBar;
class PicWidget;
class Form_Info;

class Form1 : public QMainWindow {
 public:
  Form1();
  ~Form1() override;

  // Reads the folders and the unit list, sizes and shows the windows, then draws every column.
  void Form_Load();
  void DrawAll();
  void DrawUnitLog(int unit);
  void mnuRedraw_Click();
  // X and Y in twips within the picture.
  void Pic_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, double x, double y);

  PicWidget* Pic() const { return pic_; }
  QScrollBar* HS() const { return hs_; }
  Form_Info* Info() const { return info_; }
  QAction* mnuRedraw() const { return redraw_; }
  const LogDrawing* Drawing() const { return drawing_.get(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Resize();
  void Form_Unload();
  void ScrollTo(int offset);

  std::unique_ptr<LogDrawing> drawing_;
  QAction* redraw_;
  QWidget* canvas_;
  PicWidget* pic_;
  QScrollBar* hs_;
  Form_Info* info_;
};
