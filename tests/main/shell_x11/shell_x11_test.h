#pragma once
// The set-up shell on a private Xvfb, in demo mode unless asked: the server
// and the toolkit on it first, then the shell, whose window the test shows.
#include <QQuickWindow>

#include <functional>
#include <memory>

#include "../shell/shell_rig.h"
#include "xcb_app.h"

namespace talvor::test {

class ShellX11Test : public ::testing::Test {
 protected:
  // `adjust` may change what the set-up takes. Out of demo mode the link
  // and the tracker run for real.
  void start(const std::function<void(AppPlatform&)>& adjust = nullptr, bool demo = true) {
    auto started = XcbApp::start();
    ASSERT_TRUE(started) << started.error();
    x11 = std::move(started.value());
    if (demo) rig.env["TLVR_DEMO"] = "";
    AppPlatform platform = rig.platform();
    if (adjust) adjust(platform);
    auto setup = app_setup(std::move(platform));
    ASSERT_TRUE(setup.ok()) << setup.error();
    rig.shell = std::move(setup.value());
  }
  // Shown and focused.
  void show() {
    auto shown = x11->show_focused(window(), wait);
    ASSERT_TRUE(shown) << shown.error();
  }
  void TearDown() override {
    rig.shell.reset();
    x11.reset();
  }

  QQuickWindow& window() { return rig.shell->window->window().adapter(); }
  static bool wait(const std::function<bool()>& done) { return pump_until(done); }

  std::unique_ptr<XcbApp> x11;
  ShellRig rig;
};

}  // namespace talvor::test
