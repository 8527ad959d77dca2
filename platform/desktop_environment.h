#pragma once
// Whether an environment names a desktop that a Qt program would draw on: an X11 or Wayland
// display, and no platform that draws nowhere ("offscreen", "minimal"). The data server shows
// its window only then, and the service wrapper hands a desktop on to the server it starts.
#include <QProcessEnvironment>
#include <QStringList>

bool HasDesktop(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The variables that carry a desktop session to a program started outside it.
const QStringList& DesktopVariables();
