#pragma once
// A private Xvfb, the real X11 shortcut facility on it and a recording window.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_app_state.h"
#include "hotkeys/hotkeys.h"
#include "xvfb_server.h"

namespace talvor {

class X11Hotkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    hotkeys_shortcuts_changed() = false;
    auto started = test::XvfbServer::start();
    ASSERT_TRUE(started) << started.error();
    xvfb = std::move(started.value());
    registry.factory = [this] { return hotkey_facility_create_x11(xvfb->display().c_str()); };
    registry.log = [this](const std::string& line) { lines.push_back(line); };
  }
  void TearDown() override {
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.manager.reset();  // before the server goes
  }

  void tick() { hotkeys_timer_tick(window, flags, registry); }
  int type(const std::string& keys) { return test::xdotool(xvfb->display(), {"key", keys}); }
  int type_raw(std::vector<std::string> args) { return test::xdotool(xvfb->display(), std::move(args)); }

  // Ticks until `count` callbacks were fired; the deadline only ends a wait
  // that would otherwise never end.
  bool tick_until_calls(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      tick();
      if (app->calls_copy().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // A few more ticks, so that any further (wrong) callback would show.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      tick();
    }
  }

  std::unique_ptr<test::XvfbServer> xvfb;
  std::shared_ptr<test::FakeAppState> app = std::make_shared<test::FakeAppState>();
  WindowHandle window = app;
  HotkeyTimerFlags flags;
  HotkeyRegistry registry;
  std::vector<std::string> lines;
};

}  // namespace talvor
