#pragma once
// How the embedded browser's pages reach the screen.

// Without a graphics processor the system's OpenGL is a software rasteriser, and a window that
// holds a web view is then composed through it in full for every change, however small (a
// caption's clock each second). Such a system gets the software scene graph instead, which draws
// and copies only what changed. An explicit QT_QUICK_BACKEND or QSG_RHI_BACKEND stands.
// Call once the application object exists and before the first web profile or view; returns
// whether the software scene graph was chosen.
bool UseSoftwareCompositingWithoutGpu();
