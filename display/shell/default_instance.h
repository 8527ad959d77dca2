#pragma once
// A window used the way the original uses its forms' default instances: touching it loads it
// (a fresh window), Unload destroys it (nothing when it is not loaded), and the next touch
// loads a new one. A window that destroys itself (closed with WA_DeleteOnClose) counts as
// unloaded too.
#include <QPointer>
#include <QWidget>
#include <functional>

template <class Window>
class DefaultInstance {
 public:
  using Factory = std::function<Window*()>;
  explicit DefaultInstance(Factory make = [] { return new Window(); }) : make_(std::move(make)) {}
  DefaultInstance(const DefaultInstance&) = delete;
  DefaultInstance& operator=(const DefaultInstance&) = delete;
  ~DefaultInstance() { delete window_.data(); }

  Window& Get() {
    if (!window_) window_ = make_();
    return *window_;
  }
  Window* operator->() { return &Get(); }
  bool IsLoaded() const { return !window_.isNull(); }
  Window* IfLoaded() const { return window_.data(); }

  // Hidden at once and deleted from the event loop, so a window may unload itself from one of
  // its own handlers.
  void Unload() {
    if (!window_) return;
    Window* w = window_.data();
    window_.clear();
    w->hide();
    w->deleteLater();
  }

 private:
  Factory make_;
  QPointer<Window> window_;
};
