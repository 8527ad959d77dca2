#pragma once
// For tests of widgets: one QApplication for the whole test program (offscreen under CTest).
// The test links Qt6::Widgets itself.
#include <QApplication>

namespace TestWait {

inline void EnsureGuiApp() {
  static int argc = 1;
  static char name[] = "wandorel_gui_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

}  // namespace TestWait
