// The shortcuts against a real X server (Xvfb), with xdotool typing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "fake_app_state.h"
#include "hotkeys/hotkeys.h"
#include "x11_hotkeys_fixture.h"

// Last: its macros (None, Bool, ...) clash with other headers.
#include <X11/Xlib.h>

namespace talvor {
namespace {

TEST_F(X11Hotkeys, CtrlAltRFiresRecenterOnceAlsoWithNumLock) {
  tick();
  ASSERT_TRUE(lines.empty()) << lines[0];
  ASSERT_EQ(type("ctrl+alt+r"), 0);
  EXPECT_TRUE(tick_until_calls(1));
  settle();
  EXPECT_EQ(app->calls_copy(), std::vector<std::string>{"tracking_recenter"});

  app->clear_calls();
  ASSERT_EQ(type("Num_Lock"), 0);
  ASSERT_EQ(type("ctrl+alt+r"), 0);
  EXPECT_TRUE(tick_until_calls(1));
  ASSERT_EQ(type("Caps_Lock"), 0);  // NumLock and CapsLock together
  ASSERT_EQ(type("ctrl+alt+minus"), 0);
  EXPECT_TRUE(tick_until_calls(2));
  settle();
  EXPECT_EQ(app->calls_copy(), (std::vector<std::string>{"tracking_recenter", "intervention_step(-1)"}));
}

TEST_F(X11Hotkeys, NothingFiresDuringACaptureAndShortcutsWorkAfterIt) {
  tick();
  app->capture_slot = 1;
  tick();
  ASSERT_EQ(type("ctrl+alt+r"), 0);
  ASSERT_EQ(type("ctrl+alt+b"), 0);
  settle();
  EXPECT_TRUE(app->calls_copy().empty());
  app->capture_slot = -1;
  tick();  // the first tick after the capture's end registers again
  ASSERT_EQ(type("ctrl+alt+b"), 0);
  EXPECT_TRUE(tick_until_calls(1));
  settle();
  EXPECT_EQ(app->calls_copy(), std::vector<std::string>{"tracking_rebase"});
}

TEST_F(X11Hotkeys, CombinationHeldByAnotherClientIsReportedAndTheOtherSixWork) {
  Display* other = XOpenDisplay(xvfb->display().c_str());
  ASSERT_NE(other, nullptr);
  const KeyCode r = XKeysymToKeycode(other, XStringToKeysym("r"));
  XGrabKey(other, r, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  tick();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[hotkeys] Ctrl+Alt+R is taken, skipping recenter: BadAccess", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].back(), '\n');

  const std::vector<std::pair<std::string, std::string>> keys{
      {"ctrl+alt+space", "start_pause_toggle"}, {"ctrl+alt+b", "tracking_rebase"},
      {"ctrl+alt+g", "glance_toggle"},          {"ctrl+alt+minus", "intervention_step(-1)"},
      {"ctrl+alt+equal", "intervention_step(1)"}, {"ctrl+alt+0", "intervention_reset"}};
  std::vector<std::string> expected;
  for (const auto& [key, call] : keys) {
    ASSERT_EQ(type(key), 0);
    expected.push_back(call);
    EXPECT_TRUE(tick_until_calls(expected.size())) << key;
  }
  ASSERT_EQ(type("ctrl+alt+r"), 0);  // goes to the other client
  settle();
  EXPECT_EQ(app->calls_copy(), expected);
  XCloseDisplay(other);

  // Once the other client has let go, a change of texts registers it.
  hotkeys_shortcuts_changed() = true;
  tick();
  EXPECT_EQ(lines.size(), 1u);
  app->clear_calls();
  ASSERT_EQ(type("ctrl+alt+r"), 0);
  EXPECT_TRUE(tick_until_calls(1));
}

TEST_F(X11Hotkeys, HeldKeyCountsAsOnePress) {
  tick();
  ASSERT_EQ(type_raw({"keydown", "ctrl+alt+g"}), 0);
  EXPECT_TRUE(tick_until_calls(1));
  ASSERT_EQ(type_raw({"keydown", "g"}), 0);  // a repeat while held
  settle();
  ASSERT_EQ(type_raw({"keyup", "ctrl+alt"}), 0);  // modifiers first
  ASSERT_EQ(type_raw({"keyup", "g"}), 0);
  settle();
  EXPECT_EQ(app->calls_copy().size(), 1u);
  ASSERT_EQ(type("ctrl+alt+g"), 0);
  EXPECT_TRUE(tick_until_calls(2));
}

TEST(X11HotkeysNoDisplay, OneUnavailableLineAndNoCrash) {
  unsetenv("DISPLAY");
  auto app = std::make_shared<test::FakeAppState>();
  WindowHandle window = app;
  HotkeyTimerFlags flags;
  HotkeyRegistry registry;  // the real facility, the real standard error stream
  testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i) hotkeys_timer_tick(window, flags, registry);
  hotkeys_shortcuts_changed() = true;
  hotkeys_timer_tick(window, flags, registry);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[hotkeys] system-wide shortcuts are unavailable: no X display (DISPLAY is not set)\n");
}

TEST(X11HotkeysNoDisplay, UnreachableDisplayIsUnavailableToo) {
  auto made = hotkey_facility_create_x11(":4095");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "cannot open the X display \":4095\"");
}

}  // namespace
}  // namespace talvor
