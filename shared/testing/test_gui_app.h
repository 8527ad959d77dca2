#pragma once
// For tests of widgets: one QApplication for the whole test program (offscreen under CTest).
// The test links Qt6::Widgets itself.
#include <QApplication>

#include "test_wait.h"

namespace TestWait {

inline void EnsureGuiApp() { EnsureApp<QApplication>(); }

}  // namespace TestWait
