// The main window's keys as X11 delivers them: the real window on a private
// Xvfb, typed on with xdotool. X11 gives Ctrl+H the text of Backspace and
// Alt+Shift+1 the key "!", which Qt Quick Test's own key events never do.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "recorded_calls.h"
#include "recording_shell.h"
#include "ui/app_state.h"
#include "ui/app_window.h"
#include "xcb_app.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace talvor {
namespace {

class WindowKeysX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = test::XcbApp::start();
    ASSERT_TRUE(started) << started.error();
    x11 = std::move(started.value());
    auto made = app_window_new();
    ASSERT_TRUE(made) << made.error();
    window = std::make_unique<AppWindow>(std::move(made.value()));
    state = &window->state();
    state->set_platform_windows(true);
    shell = std::make_unique<RecordingShell>(*state, nullptr);
    shell->record_all(QStringLiteral("shell"));

    QQuickWindow& w = window->adapter();
    auto shown = x11->show_focused(w, wait_for);
    ASSERT_TRUE(shown) << shown.error();
    auto* handler = w.findChild<QQuickItem*>(QStringLiteral("keyHandler"));
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler->hasFocus());
    auto focused = x11->focus_key_handler(w, wait_for);
    ASSERT_TRUE(focused) << focused.error();
    key_handler = focused.value();
  }
  void TearDown() override {
    shell.reset();
    window.reset();
    x11.reset();
  }

  // Runs the event loop until `done` holds; the deadline only ends a wait
  // that would otherwise never end.
  static bool wait_for(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QGuiApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Types on the X server; the window handles the keys when its loop runs.
  void type(const std::string& keys) {
    ASSERT_EQ(test::xdotool(x11->display(), {"key", keys}), 0);
  }
  // The calls once `count` have arrived. During a capture the bare
  // modifier presses arrive too, with no text; the shell ignores them and
  // so does this.
  std::vector<std::string> calls_after(std::size_t count) {
    std::vector<std::string> calls;
    wait_for([&] {
      calls.clear();
      for (const std::string& call : test::call_texts(*shell)) {
        if (call.rfind(R"(shortcut_key_pressed("",)", 0) != 0) calls.push_back(call);
      }
      return calls.size() >= count;
    });
    return calls;
  }
  // Types a key the window ignores and waits until it has certainly been
  // handled (the "0" that follows it resets the intervention), so any
  // effect of what was typed before would show by then.
  void settle(std::size_t calls_so_far) {
    type("0");
    ASSERT_TRUE(wait_for([&] { return shell->calls().size() > static_cast<qsizetype>(calls_so_far); }));
    EXPECT_EQ(test::call_texts(*shell).back(), "intervention_reset()");
    shell->clear();
  }

  std::unique_ptr<test::XcbApp> x11;
  std::unique_ptr<AppWindow> window;
  AppState* state = nullptr;
  std::unique_ptr<RecordingShell> shell;
  QQuickItem* key_handler = nullptr;
};

TEST_F(WindowKeysX11, CtrlPToggles) {
  type("ctrl+p");
  EXPECT_EQ(calls_after(1), std::vector<std::string>{"start_pause_toggle()"});
}

TEST_F(WindowKeysX11, CaptureGetsKeysNotControlCharactersOrShiftedSymbols) {
  state->set_shortcut_capture_slot(3);
  type("ctrl+h");
  type("alt+shift+1");
  type("ctrl+alt+1");
  type("ctrl+comma");
  EXPECT_EQ(calls_after(4), (std::vector<std::string>{
                                R"(shortcut_key_pressed("H", true, false, false, false))",
                                R"(shortcut_key_pressed("1", false, true, true, false))",
                                R"(shortcut_key_pressed("1", true, true, false, false))",
                                R"(shortcut_key_pressed(",", true, false, false, false))",
                            }));
  // The menu's shortcuts stayed out of it.
  EXPECT_FALSE(state->cameras_open());
  EXPECT_FALSE(state->settings_open());
}

TEST_F(WindowKeysX11, MenuShortcutsOpenTheSheets) {
  struct Case {
    const char* keys;
    int tab;
  };
  for (const Case& c : {Case{"ctrl+alt+2", 1}, Case{"ctrl+alt+3", 2}, Case{"ctrl+alt+1", 0}}) {
    SCOPED_TRACE(c.keys);
    state->set_cameras_tab(c.tab == 0 ? 2 : 0);
    state->set_cameras_open(false);
    type(c.keys);
    EXPECT_TRUE(wait_for([&] { return state->cameras_open(); }));
    EXPECT_EQ(state->cameras_tab(), c.tab);
  }

  // With V-Ereduv the camera entries are off.
  state->set_cameras_open(false);
  state->set_cameras_tab(0);
  state->set_xcamera_detected(true);
  type("ctrl+alt+3");
  settle(0);
  EXPECT_FALSE(state->cameras_open());
  EXPECT_EQ(state->cameras_tab(), 0);

  for (const char* keys : {"ctrl+comma", "ctrl+shift+comma"}) {
    SCOPED_TRACE(keys);
    state->set_settings_open(false);
    type(keys);
    EXPECT_TRUE(wait_for([&] { return state->settings_open(); }));
  }

  // Without the menu there are no menu shortcuts.
  state->set_platform_windows(false);
  state->set_xcamera_detected(false);
  state->set_settings_open(false);
  type("ctrl+comma");
  type("ctrl+shift+comma");
  type("ctrl+alt+1");
  settle(0);
  EXPECT_FALSE(state->settings_open());
  EXPECT_FALSE(state->cameras_open());
}

}  // namespace
}  // namespace talvor
