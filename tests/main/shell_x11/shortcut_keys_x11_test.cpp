// Shortcut capture as X11 delivers the keys: the set-up shell's window on a
// private Xvfb, typed on with xdotool. X11 gives Ctrl+H the text of Backspace
// and Alt+Shift+1 the key "!"; the saved combination must still read as typed.
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "settings/config.h"
#include "shell_x11_test.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace talvor {
namespace {

class ShortcutKeysX11 : public test::ShellX11Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(show());
    auto keys = x11->focus_key_handler(window(), wait);
    ASSERT_TRUE(keys) << keys.error();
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
