// The Controller page's handlers and the shortcut capture, on the set-up
// shell: what they show, what they save and when they save nothing.
#include <gmock/gmock.h>

#include <thread>

#include "hotkeys/hotkeys.h"
#include "main/controller_callbacks.h"
#include "mapping/sim_access.h"
#include "settings/config.h"
#include "sim_shell_rig.h"

namespace talvor {
namespace {

using test::ShellRig;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Takes the settings saver's place: every commit from now on lands here.
class CommitTap {
 public:
  explicit CommitTap(SettingsStore& store) {
    SettingsChannel channel = settings_channel();
    store.saver = std::move(channel.sender);
    receiver_.emplace(std::move(channel.receiver));
  }
  // The snapshots committed since the last call.
  std::vector<Saved> take() {
    std::vector<Saved> taken;
    while (auto s = receiver_->try_recv()) taken.push_back(std::move(*s));
    return taken;
  }

 private:
  std::optional<SettingsReceiver> receiver_;
};

// settings.json once it satisfies `done`.
std::optional<Saved> saved_once(const ShellRig& rig,
                                const std::function<bool(const Saved&)>& done) {
  std::optional<Saved> found;
  test::pump_until([&] {
    auto read = read_settings_file(rig.config() / "settings.json");
    if (read.ok() && done(read.value())) found = std::move(read.value());
    return found.has_value();
  });
  return found;
}

std::vector<std::string> texts(const QList<QString>& list) {
  std::vector<std::string> out;
  for (const QString& t : list) out.push_back(t.toStdString());
  return out;
}

struct DemoRig : ShellRig {
  DemoRig() {
    env["TLVR_DEMO"] = "";
    start();
  }
};

TEST(ShellShortcuts, CaptureMovesACombinationToItsNewRowAndIntoSettingsJson) {
  DemoRig rig;
  AppState& s = rig.state();
  EXPECT_EQ(texts(s.shortcut_texts())[1], "Ctrl+Alt+R");
  hotkeys_shortcuts_changed().store(false);

  s.shortcut_capture_start(3);
  EXPECT_EQ(s.shortcut_capture_slot(), 3);
  s.shortcut_key_pressed(QStringLiteral("R"), true, true, false, false);
  EXPECT_THAT(texts(s.shortcut_texts()),
              ElementsAre("Ctrl+Alt+Space", "", "Ctrl+Alt+B", "Ctrl+Alt+R", "Ctrl+Alt+-",
                          "Ctrl+Alt+=", "Ctrl+Alt+0"));
  EXPECT_EQ(s.shortcut_capture_slot(), -1);
  EXPECT_TRUE(hotkeys_shortcuts_changed().exchange(false)) << "the timer registers them again";

  auto saved = saved_once(rig, [](const Saved& f) {
    return f.hotkeys.size() == 7 && f.hotkeys[3].combo == "Ctrl+Alt+R";
  });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->hotkeys[1], (HotkeyBinding{"recenter", ""}));
  EXPECT_EQ(saved->hotkeys[3], (HotkeyBinding{"glance", "Ctrl+Alt+R"}));
}

TEST(ShellShortcuts, KeysDuringACapture) {
  struct Case {
    const char* name;
    int slot;  // capture slot before the key; -1: no capture
    QString key;
    bool ctrl, alt, shift;
    std::vector<std::string> texts;  // afterwards
    int slot_after;
    bool saved;
  };
  const std::vector<std::string> defaults{
      "Ctrl+Alt+Space", "Ctrl+Alt+R", "Ctrl+Alt+B", "Ctrl+Alt+G",
      "Ctrl+Alt+-",     "Ctrl+Alt+=", "Ctrl+Alt+0"};
  auto with = [&](std::size_t row, std::string text) {
    auto t = defaults;
    t[row] = std::move(text);
    return t;
  };
  const Case cases[] = {
      {"escape", 2, QStringLiteral("\x1b"), false, false, false, defaults, -1, false},
      {"backspace clears that row only", 2, QStringLiteral("\x08"), false, false, false,
       with(2, ""), -1, true},
      {"delete", 4, QStringLiteral("\x7f"), false, false, false, with(4, ""), -1, true},
      {"plain letter keeps capturing", 2, QStringLiteral("A"), false, false, false, defaults, 2,
       false},
      {"shift alone is no shortcut", 2, QStringLiteral("A"), false, false, true, defaults, 2,
       false},
      {"ctrl+alt+h, not backspace", 0, QStringLiteral("H"), true, true, false,
       with(0, "Ctrl+Alt+H"), -1, true},
      {"alt+shift+1", 6, QStringLiteral("1"), false, true, true, with(6, "Alt+Shift+1"), -1, true},
      {"no capture", -1, QStringLiteral("K"), true, true, false, defaults, -1, false},
      {"row beyond the list", 7, QStringLiteral("K"), true, true, false, defaults, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoRig rig;
    AppState& s = rig.state();
    CommitTap commits(*rig.shell->ctx.store);
    hotkeys_shortcuts_changed().store(false);
    if (c.slot >= 0) s.shortcut_capture_start(c.slot);
    s.shortcut_key_pressed(c.key, c.ctrl, c.alt, c.shift, false);
    EXPECT_THAT(texts(s.shortcut_texts()), ElementsAreArray(c.texts));
    EXPECT_EQ(s.shortcut_capture_slot(), c.slot_after);
    const std::vector<Saved> snapshots = commits.take();
    EXPECT_EQ(snapshots.size(), c.saved ? 1u : 0u);
    if (!snapshots.empty()) {
      std::vector<std::string> combos;
      for (const HotkeyBinding& b : snapshots[0].hotkeys) combos.push_back(b.combo);
      EXPECT_THAT(combos, ElementsAreArray(c.texts));
    }
    EXPECT_EQ(hotkeys_shortcuts_changed().exchange(false), c.saved);
  }
}

TEST(ShellShortcuts, ShortcutHandlersDoNothingOffTheUiThread) {
  DemoRig rig;
  AppState& s = rig.state();
  CommitTap commits(*rig.shell->ctx.store);
  std::thread([&] { s.shortcut_capture_start(2); }).join();
  EXPECT_EQ(s.shortcut_capture_slot(), -1);
  s.set_shortcut_capture_slot(2);
  std::thread([&] {
    s.shortcut_key_pressed(QStringLiteral("K"), true, true, false, false);
  }).join();
  EXPECT_EQ(s.shortcut_capture_slot(), 2);
  EXPECT_EQ(rig.shell->ctx.store->hotkey_texts()[2], "Ctrl+Alt+B");
  EXPECT_TRUE(commits.take().empty());
}

TEST(ShellController, ViewButtonRowsAreTheCameraActionsWithTheirButtonBadges) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  Saved saved;
  saved.controller_mappings = {{"camera.default.tower", 12}, {"tracker.recenter", 3}};
  rig.write_settings(saved);
  rig.start();
  AppState& s = rig.state();

  const std::vector<std::string> ids = camera_view_action_ids();
  ASSERT_EQ(ids.size(), 26u);
  const QList<CameraActionButton> rows = s.camera_action_buttons();
  ASSERT_EQ(rows.size(), 26);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(rows[static_cast<qsizetype>(i)].id.toStdString(), ids[i]);
    EXPECT_EQ(rows[static_cast<qsizetype>(i)].button, ids[i] == "camera.default.tower" ? "B12" : "")
        << ids[i];
  }
  EXPECT_TRUE(s.controller_has_mappings());
  // The command list as the action table gives it.
  const QList<CommandEntry> commands = s.command_rows();
  ASSERT_EQ(commands.size(), static_cast<qsizetype>(rig.shell->ctx.controller->actions.size()));
  auto recenter = std::find_if(commands.begin(), commands.end(),
                               [](const CommandEntry& e) { return e.id == "tracker.recenter"; });
  ASSERT_NE(recenter, commands.end());
  EXPECT_EQ(recenter->button, "Button 3");
}

TEST(ShellController, LearningSearchAndFilterShowButNeverSave) {
  DemoRig rig;
  AppState& s = rig.state();
  CommitTap commits(*rig.shell->ctx.store);
  ControllerState& c = *rig.shell->ctx.controller;

  s.view_button_assign(QStringLiteral("camera.quickview.0"));
  EXPECT_EQ(s.learning_action(), "camera.quickview.0");
  EXPECT_EQ(c.learning_id, "camera.quickview.0");
  s.controller_learn_cancel();
  EXPECT_EQ(s.learning_action(), "");
  s.controller_learn(QStringLiteral("tracker.recenter"));
  auto learning_rows = [&] {
    std::vector<std::string> ids;
    for (const CommandEntry& e : s.command_rows()) {
      if (e.learning) ids.push_back(e.id.toStdString());
    }
    return ids;
  };
  EXPECT_THAT(learning_rows(), ElementsAre("tracker.recenter"));
  s.controller_learn(QStringLiteral("no.such.action"));
  EXPECT_TRUE(learning_rows().empty());

  s.command_search_edited(QStringLiteral("recenter"));
  EXPECT_EQ(c.search_text, "recenter");
  for (const CommandEntry& e : s.command_rows()) {
    EXPECT_TRUE(e.label.contains(QStringLiteral("recenter"), Qt::CaseInsensitive) ||
                e.category.contains(QStringLiteral("recenter"), Qt::CaseInsensitive))
        << e.id.toStdString();
  }
  s.command_search_edited(QString());
  s.command_filter_selected(1);
  EXPECT_EQ(c.filter, 1);
  EXPECT_TRUE(s.command_rows().isEmpty()) << "nothing is assigned";
  EXPECT_EQ(s.command_filter(), 0) << "the tabs write the property themselves";
  s.command_filter_selected(2);
  EXPECT_EQ(s.command_rows().size(), static_cast<qsizetype>(c.actions.size()));

  EXPECT_TRUE(commits.take().empty());
}

TEST(ShellController, UnassignClearAllAndTheSwitchSave) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.start();
  AppState& s = rig.state();
  ControllerState& c = *rig.shell->ctx.controller;
  CommitTap commits(*rig.shell->ctx.store);
  // Two mappings of one action (as only an edited file could hold them).
  c.mappings = {{"tracker.recenter", 3}, {"camera.quickview.0", 7}, {"tracker.recenter", 4}};

  s.controller_unassign(QStringLiteral("tracker.recenter"));
  EXPECT_EQ(c.mappings, (std::vector<ButtonMapping>{{"camera.quickview.0", 7}}));
  auto snapshots = commits.take();
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].controller_mappings, c.mappings);

  s.controller_unassign(QStringLiteral("no.such.action"));
  EXPECT_EQ(commits.take().size(), 1u) << "an unknown id removes nothing and still saves";

  s.view_button_clear(QStringLiteral("camera.quickview.0"));
  EXPECT_TRUE(c.mappings.empty());
  EXPECT_FALSE(s.controller_has_mappings());
  EXPECT_EQ(commits.take().size(), 1u);

  s.set_controller_enabled(false);
  s.controller_enabled_toggled(false);
  EXPECT_FALSE(c.enabled.load());
  snapshots = commits.take();
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_FALSE(snapshots[0].controller_enabled);

  // Off the UI thread the controller still changes; nothing is shown or saved.
  c.mappings = {{"tracker.recenter", 3}};
  controller_lists_refresh(s, c);
  std::thread([&] { s.controller_clear_all(); }).join();
  EXPECT_TRUE(c.mappings.empty());
  EXPECT_TRUE(s.controller_has_mappings());
  EXPECT_TRUE(commits.take().empty());
}

// The whole road: the page asks to learn, the worker sees button 7 held on
// the simulator, the badge shows it and settings.json keeps it; clear-all
// then empties both.
TEST(ShellController, LearnedButtonShowsAsBadgeAndClearAllEmptiesTheFile) {
  test::SimShellRig rig;
  test::FakeXPlane& simulator = rig.simulator;
  rig.start();
  AppState& s = rig.state();
  ASSERT_TRUE(test::pump_until([&] { return s.sim_connected(); }));

  nlohmann::json buttons = simulator.value(kJoystickButtonArray);
  buttons[7] = 1;
  simulator.set_value(kJoystickButtonArray, buttons);
  s.view_button_assign(QStringLiteral("camera.quickview.0"));
  const qsizetype first_quick_view = 16;
  ASSERT_TRUE(
      test::pump_until([&] { return s.camera_action_buttons()[first_quick_view].button == "B7"; }));
  EXPECT_EQ(s.camera_action_buttons()[first_quick_view].id, "camera.quickview.0");
  EXPECT_EQ(s.learning_action(), "");
  EXPECT_TRUE(s.controller_has_mappings());
  EXPECT_TRUE(saved_once(rig, [](const Saved& f) {
    return f.controller_mappings == std::vector<ButtonMapping>{{"camera.quickview.0", 7}};
  }));

  s.controller_clear_all();
  EXPECT_FALSE(s.controller_has_mappings());
  for (const CameraActionButton& b : s.camera_action_buttons())
    EXPECT_EQ(b.button, "") << b.id.toStdString();
  EXPECT_TRUE(saved_once(rig, [](const Saved& f) { return f.controller_mappings.empty(); }));
}

}  // namespace
}  // namespace talvor
