// The shortcuts beside a live QGuiApplication on the same X server: the
// toolkit installs its own X error handler, which ours must neither replace
// for good nor swallow errors for.
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>

#include "x11_hotkeys_fixture.h"

// Last: its macros (None, Bool, ...) clash with other headers.
#include <X11/Xlib.h>

namespace talvor {
namespace {

XErrorHandler current_error_handler() {
  XErrorHandler handler = XSetErrorHandler(nullptr);
  XSetErrorHandler(handler);
  return handler;
}

TEST_F(X11Hotkeys, WorksBesideAQGuiApplication) {
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "talvor_hotkeys_tests";
  char* argv[] = {name, nullptr};
  QGuiApplication qt(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  QWindow window;
  window.resize(200, 100);
  window.show();
  QGuiApplication::processEvents();
  const XErrorHandler toolkit_handler = current_error_handler();

  Display* other = XOpenDisplay(xvfb->display().c_str());
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XStringToKeysym("b")), ControlMask | Mod1Mask, DefaultRootWindow(other),
           False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  tick();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[hotkeys] Ctrl+Alt+B is taken, skipping rebase: ", 0), 0u) << lines[0];
  EXPECT_EQ(current_error_handler(), toolkit_handler);

  ASSERT_EQ(type("ctrl+alt+r"), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (app->calls_copy().empty() && std::chrono::steady_clock::now() < deadline) {
    QGuiApplication::processEvents();
    tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  QGuiApplication::processEvents();
  settle();
  EXPECT_EQ(app->calls_copy(), std::vector<std::string>{"tracking_recenter"});

  // A capture and its end unregister and register again with the toolkit alive.
  app->capture_slot = 0;
  tick();
  app->capture_slot = -1;
  tick();
  EXPECT_EQ(lines.size(), 2u);  // the held combination is reported again
  EXPECT_EQ(current_error_handler(), toolkit_handler);
  XCloseDisplay(other);
  window.hide();
  QGuiApplication::processEvents();
  {
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.manager.reset();
  }
}

}  // namespace
}  // namespace talvor
