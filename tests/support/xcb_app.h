#pragma once
// The UI toolkit on a private X server, for tests of a window as X11 delivers
// keys to it: Xvfb started, DISPLAY and the xcb platform set, then the
// application object made on it. Header only: include it from tests that
// link Qt.
#include <QGuiApplication>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdlib>
#include <memory>
#include <string>

#include "xvfb_server.h"

namespace talvor::test {

class XcbApp {
 public:
  static Result<std::unique_ptr<XcbApp>> start() {
    auto started = XvfbServer::start();
    if (!started) return Error{started.error()};
    std::unique_ptr<XcbApp> x(new XcbApp(std::move(started.value())));
    setenv("DISPLAY", x->xvfb_->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    x->app_ = std::make_unique<QGuiApplication>(x->argc_, x->argv_);
    if (QGuiApplication::platformName() != "xcb") return make_error("the toolkit is not on X11");
    return x;
  }
  // The application object goes before its server.
  ~XcbApp() { app_.reset(); }

  const std::string& display() const { return xvfb_->display(); }

  // Shows the window and focuses it by hand (there is no window manager);
  // `wait_for` runs the event loop until its condition holds or gives up.
  template <class WaitFor>
  Result<void> show_focused(QQuickWindow& w, WaitFor wait_for) const {
    w.show();
    if (!wait_for([&] { return w.isExposed(); })) return make_error("the window was never exposed");
    if (xdotool(display(), {"windowfocus", "--sync", std::to_string(w.winId())}) != 0) {
      return make_error("xdotool could not focus the window");
    }
    if (!wait_for([&] { return w.isActive(); }))
      return make_error("the window never became active");
    return {};
  }

  // A left click at `at` in the window's coordinates. The server takes the
  // move before the click; no --sync, which waits for a move that never
  // comes when the pointer is there already.
  bool click(const QQuickWindow& w, QPoint at) const {
    return xdotool(display(), {"mousemove", "--window", std::to_string(w.winId()),
                               std::to_string(at.x()), std::to_string(at.y()), "click", "1"}) == 0;
  }

  // A press over the content area at `at`, which gives the window's key
  // handler the keyboard focus; the handler once it has it.
  template <class WaitFor>
  Result<QQuickItem*> focus_key_handler(QQuickWindow& w, WaitFor wait_for, QPoint at = {400, 400}) const {
    auto* keys = w.findChild<QQuickItem*>(QStringLiteral("keyHandler"));
    if (!keys) return make_error("the window has no keyHandler");
    if (!click(w, at)) return make_error("xdotool could not click");
    if (!wait_for([&] { return keys->hasActiveFocus(); }))
      return make_error("the key handler never got the focus");
    return keys;
  }

 private:
  explicit XcbApp(std::unique_ptr<XvfbServer> xvfb) : xvfb_(std::move(xvfb)) {}
  int argc_ = 1;
  char name_[16] = "talvor_x11";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<XvfbServer> xvfb_;
  std::unique_ptr<QGuiApplication> app_;
};

}  // namespace talvor::test
