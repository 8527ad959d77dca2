#include "web_compositing.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <array>

namespace {

// The renderer of a context made now; empty when the system has no usable OpenGL.
QByteArray OpenGlRenderer() {
  QOpenGLContext context;
  if (!context.create()) return {};
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  QByteArray renderer(name ? name : "");
  context.doneCurrent();
  return renderer;
}

// A GL_RENDERER string of a software rasteriser.
bool IsSoftwareRenderer(const QByteArray& renderer) {
  static constexpr std::array<const char*, 4> kSoftware{"llvmpipe", "softpipe", "swiftshader", "software rasterizer"};
  const QByteArray lower = renderer.toLower();
  return std::any_of(kSoftware.begin(), kSoftware.end(), [&](const char* name) { return lower.contains(name); });
}

}  // namespace

bool UseSoftwareCompositingWithoutGpu() {
  if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return false;
  // No OpenGL at all is left to the web engine's own choice, as before.
  if (!IsSoftwareRenderer(OpenGlRenderer())) return false;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  return true;
}
