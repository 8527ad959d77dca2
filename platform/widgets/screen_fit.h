#pragma once
// Windows stay on the screen that shows them. A window that opens, or grows, past the work area
// of its screen is shrunk where its minimum size allows and moved, so that its frame (title bar
// and title buttons included) lies on that screen; one too large even at its minimum keeps its
// top-left corner, and so its title, on the screen.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window's frame goes: frame is its outer rectangle, minimum its smallest outer size,
// area the work area of its screen.
QRect FitFrameOnScreen(const QRect& frame, const QSize& minimum, const QRect& area);

// Fits one top-level window now, by the frame its window manager has drawn so far.
void FitWindowOnScreen(QWidget& window);

// Watches every top-level window of the program (not menus, tool tips or hover windows, which
// place themselves, nor minimised, maximised or full-screen ones): each is fitted when it shows, again once its
// window manager has framed it, and whenever it grows past its screen.
void KeepWindowsOnScreen();
