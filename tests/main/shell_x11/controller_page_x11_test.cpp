// The Controller page's shortcut rows in the set-up shell's window on a
// private Xvfb, clicked and typed on with xdotool, with the shortcuts grabbed
// on that server for real: a click on a row's key button makes the grabs
// stand down, so a combination already in use reaches the capture, and what
// was typed shows on the rows and reaches settings.json.
#include <QEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_items.h"
#include "hotkeys/hotkey_text.h"
#include "settings/config.h"
#include "shell_x11_test.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace talvor {
namespace {

// Counts the presses of one key that reach the window.
class KeyPresses : public QObject {
 public:
  explicit KeyPresses(int key) : key_(key) {}
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_) ++count;
    return QObject::eventFilter(watched, event);
  }

 private:
  int key_;
};

constexpr int kRebase = 2;
constexpr int kInterventionUp = 5;

class ControllerPageX11 : public test::ShellX11Test {
 protected:
  void SetUp() override {
    // The X11 grabs, on the private server.
    ASSERT_NO_FATAL_FAILURE(start([](AppPlatform& p) { p.hotkeys = nullptr; }));
    app_hotkeys_start(*rig.shell);
    // The sheet on the Controller page stands in place at the first show.
    rig.state().set_settings_page(1);
    rig.state().set_settings_open(true);
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(test::pump_until([&] { return key_button(6) != nullptr; })) << "no Controller page";
    ASSERT_TRUE(test::pump_until([&] { return registered().size() == 7; })) << "the defaults grabbed";

    // An empty spot: the page's margin left of the cards.
    QQuickItem* scroll = test::find_item(window().contentItem(), "ControllerPageScroll");
    ASSERT_NE(scroll, nullptr);
    auto keys = x11->focus_key_handler(window(), wait, scroll->mapToScene(QPointF(10, 100)).toPoint());
    ASSERT_TRUE(keys) << keys.error();
  }

  QQuickItem* key_button(int row) {
    const std::string name = "ShortcutRow" + std::to_string(row);
    return test::find_item(test::find_item(window().contentItem(), name.c_str()), "keyButton");
  }
  std::string row_text(int row) { return key_button(row)->property("text").toString().toStdString(); }
  std::vector<HotkeyCombo> registered() {
    HotkeyRegistry& r = *rig.shell->hotkey_registry;
    std::lock_guard lk(r.lock);
    return r.registered;
  }
  bool grabbed(const char* text) {
    const std::vector<HotkeyCombo> now = registered();
    return std::find(now.begin(), now.end(), *hotkey_parse(text)) != now.end();
  }

  // Clicks the row's key button; true once its capture runs and the
  // system-wide shortcuts stood down.
  bool start_capture(int row) {
    QQuickItem* button = key_button(row);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    EXPECT_TRUE(x11->click(window(), centre.toPoint()));
    AppState& s = rig.state();
    return test::pump_until([&] {
      return s.shortcut_capture_slot() == row && row_text(row) == "Press keys\u2026" &&
             key_button(row)->property("primary").toBool() && registered().empty();
    });
  }
  // Types `keys` into a running capture; true once it ended.
  bool finish_capture(const std::string& keys) {
    EXPECT_EQ(test::xdotool(x11->display(), {"key", keys}), 0);
    return test::pump_until([&] { return rig.state().shortcut_capture_slot() == -1; });
  }

  std::optional<Saved> wait_for_combo(int slot, const std::string& combo) {
    return rig.wait_for_file([&](const Saved& s) {
      return s.hotkeys.size() == 7 && s.hotkeys[slot].combo == combo;
    });
  }
};

TEST_F(ControllerPageX11, RowsCaptureWhatIsTypedAndSaveIt) {
  AppState& s = rig.state();
  EXPECT_EQ(row_text(kRebase), "Ctrl+Alt+B");
  EXPECT_EQ(row_text(kInterventionUp), "Ctrl+Alt+=");

  // Ctrl+Alt+B is Rebase's and grabbed until the capture starts; it moves.
  ASSERT_TRUE(start_capture(kInterventionUp));
  ASSERT_TRUE(finish_capture("ctrl+alt+b"));
  EXPECT_EQ(row_text(kInterventionUp), "Ctrl+Alt+B");
  EXPECT_FALSE(key_button(kInterventionUp)->property("primary").toBool());
  EXPECT_EQ(row_text(kRebase), "Not set");
  auto saved = wait_for_combo(kInterventionUp, "Ctrl+Alt+B");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->hotkeys[kRebase].combo, "");
  EXPECT_EQ(saved->hotkeys[0].combo, "Ctrl+Alt+Space");
  EXPECT_TRUE(test::pump_until([&] { return registered().size() == 6 && grabbed("Ctrl+Alt+B"); }))
      << "grabbed again under its new slot";

  // A letter alone forms no shortcut: the capture goes on, and F5 ends it.
  ASSERT_TRUE(start_capture(kInterventionUp));
  KeyPresses b(Qt::Key_B);
  window().installEventFilter(&b);
  EXPECT_EQ(test::xdotool(x11->display(), {"key", "b"}), 0);
  ASSERT_TRUE(test::pump_until([&] { return b.count == 1; }));
  window().removeEventFilter(&b);
  EXPECT_EQ(s.shortcut_capture_slot(), kInterventionUp);
  EXPECT_EQ(row_text(kInterventionUp), "Press keys\u2026");
  ASSERT_TRUE(finish_capture("F5"));
  EXPECT_EQ(row_text(kInterventionUp), "F5");
  EXPECT_TRUE(wait_for_combo(kInterventionUp, "F5"));

  ASSERT_TRUE(start_capture(kInterventionUp));
  ASSERT_TRUE(finish_capture("BackSpace"));
  EXPECT_EQ(row_text(kInterventionUp), "Not set");
  EXPECT_TRUE(wait_for_combo(kInterventionUp, ""));

  // Escape ends the capture only: the row keeps its text, the sheet stays.
  ASSERT_TRUE(start_capture(0));
  ASSERT_TRUE(finish_capture("Escape"));
  EXPECT_EQ(row_text(0), "Ctrl+Alt+Space");
  EXPECT_TRUE(s.settings_open());
  EXPECT_EQ(s.settings_page(), 1);
  EXPECT_NE(key_button(0), nullptr);
}

}  // namespace
}  // namespace talvor
