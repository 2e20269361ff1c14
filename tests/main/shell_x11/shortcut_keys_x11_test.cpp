// Shortcut capture as X11 delivers the keys: the set-up shell's window on a
// private Xvfb, typed on with xdotool. X11 gives Ctrl+H the text of Backspace
// and Alt+Shift+1 the key "!"; the saved combination must still read as typed.
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

#include "../shell/shell_rig.h"
#include "settings/config.h"
#include "xcb_app.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace talvor {
namespace {

class ShortcutKeysX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = test::XcbApp::start();
    ASSERT_TRUE(started) << started.error();
    x11 = std::move(started.value());
    rig.env["TLVR_DEMO"] = "";
    rig.start();
    QQuickWindow& w = rig.shell->window->window().adapter();
    auto wait = [](const std::function<bool()>& done) { return test::pump_until(done); };
    auto shown = x11->show_focused(w, wait);
    ASSERT_TRUE(shown) << shown.error();
    auto keys = x11->focus_key_handler(w, wait);
    ASSERT_TRUE(keys) << keys.error();
  }
  void TearDown() override {
    rig.shell.reset();
    x11.reset();
  }

  // Captures a combination for `slot` by typing `keys`; the text the row
  // shows once the capture ended.
  std::string capture(int slot, const std::string& keys) {
    AppState& s = rig.state();
    s.shortcut_capture_start(slot);
    EXPECT_EQ(test::xdotool(x11->display(), {"key", keys}), 0);
    EXPECT_TRUE(test::pump_until([&] { return s.shortcut_capture_slot() == -1; })) << keys;
    return s.shortcut_texts()[slot].toStdString();
  }

  std::unique_ptr<test::XcbApp> x11;
  test::ShellRig rig;
};

TEST_F(ShortcutKeysX11, CapturedCombinationsReadAsTyped) {
  EXPECT_EQ(capture(0, "ctrl+alt+h"), "Ctrl+Alt+H") << "not Backspace";
  EXPECT_EQ(capture(6, "alt+shift+1"), "Alt+Shift+1");
  EXPECT_EQ(capture(2, "Escape"), "Ctrl+Alt+B");
  auto saved = read_settings_file(rig.config() / "settings.json");
  ASSERT_TRUE(test::pump_until([&] {
    saved = read_settings_file(rig.config() / "settings.json");
    return saved.ok() && saved->hotkeys.size() == 7 && saved->hotkeys[6].combo == "Alt+Shift+1";
  }));
  EXPECT_EQ(saved->hotkeys[0].combo, "Ctrl+Alt+H");
}

}  // namespace
}  // namespace talvor
