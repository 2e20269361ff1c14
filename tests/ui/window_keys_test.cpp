// The window's key handler from C++: key presses as the toolkit delivers them
// (with X11's control characters under Ctrl) through the handler item, in
// sequences that walk Escape's layers and the capture routing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>
#include <string>
#include <vector>

#include "recorded_calls.h"
#include "recording_shell.h"
#include "ui/app_state.h"
#include "ui/engine_setup.h"
#include "ui/window_keys.h"

namespace talvor {
namespace {

// A key press: the toolkit's key code, its text and modifiers.
struct Press {
  int key;
  QString text;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
};

Press key(int code, const char* text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  return {code, QString::fromUtf8(text), mods};
}
const Press kEscape = key(Qt::Key_Escape, "\x1b");

// The members the handler reads and writes.
struct Flags {
  bool settings_open = false;
  bool presets_open = false;
  bool advanced_visible = false;
  bool cameras_open = false;
  const char* learning_action = "";
  int capture_slot = -1;
  bool xcamera_detected = false;
  bool operator==(const Flags& o) const {
    return settings_open == o.settings_open && presets_open == o.presets_open &&
           advanced_visible == o.advanced_visible && cameras_open == o.cameras_open &&
           std::string(learning_action) == o.learning_action && capture_slot == o.capture_slot &&
           xcamera_detected == o.xcamera_detected;
  }
};

std::ostream& operator<<(std::ostream& out, const Flags& f) {
  return out << "{settings " << f.settings_open << ", presets " << f.presets_open << ", advanced "
             << f.advanced_visible << ", cameras " << f.cameras_open << ", learning '" << f.learning_action
             << "', capture " << f.capture_slot << ", xcamera " << f.xcamera_detected << "}";
}

class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    state = &setup_engine(engine);
    shell = std::make_unique<RecordingShell>(*state, nullptr);
    shell->record_all(QStringLiteral("shell"));
    QQmlComponent component(&engine);
    component.setData("import Talvor\nWindowKeyHandler {}", QUrl());
    handler.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(handler) << component.errorString().toStdString();
  }

  void set(const Flags& f) {
    state->set_settings_open(f.settings_open);
    state->set_presets_open(f.presets_open);
    state->set_advanced_visible(f.advanced_visible);
    state->set_cameras_open(f.cameras_open);
    state->set_learning_action(QString::fromUtf8(f.learning_action));
    state->set_shortcut_capture_slot(f.capture_slot);
    state->set_xcamera_detected(f.xcamera_detected);
  }
  std::string learning_text() const { return state->learning_action().toStdString(); }
  Flags flags() {
    learning = learning_text();
    return {state->settings_open(), state->presets_open(), state->advanced_visible(), state->cameras_open(),
            learning.c_str(),       state->shortcut_capture_slot(), state->xcamera_detected()};
  }
  bool press(const Press& p) {
    QKeyEvent event(QEvent::KeyPress, p.key, p.mods, p.text);
    event.setAccepted(false);
    QCoreApplication::sendEvent(handler.get(), &event);
    return event.isAccepted();
  }

  QQmlEngine engine;
  AppState* state = nullptr;
  std::unique_ptr<RecordingShell> shell;
  std::unique_ptr<QQuickItem> handler;
  std::string learning;
};

TEST_F(WindowKeys, KeySequences) {
  struct Step {
    Press press;
    bool accepted;
    Flags after;
  };
  struct Case {
    const char* name;
    Flags before;
    std::vector<Step> steps;
    std::vector<std::string> calls;
  };
  const Flags settings_all{.settings_open = true, .presets_open = true, .advanced_visible = true};
  const Flags both_sheets{.settings_open = true, .cameras_open = true};
  const Flags learning{.cameras_open = true, .learning_action = "camera.seat.2"};
  const Flags capture_in_settings{.settings_open = true, .presets_open = true, .capture_slot = 2};
  const std::vector<Case> cases{
      {"escape with nothing open is left alone", {}, {{kEscape, false, {}}}, {}},
      {"escape closes presets, advanced, then the sheet",
       settings_all,
       {{kEscape, true, {.settings_open = true, .advanced_visible = true}},
        {kEscape, true, {.settings_open = true}},
        {kEscape, true, {}},
        {kEscape, false, {}}},
       {}},
      {"escape without the presets panel hides the advanced settings first",
       {.settings_open = true, .advanced_visible = true},
       {{kEscape, true, {.settings_open = true}}},
       {}},
      {"escape acts on the settings sheet before the cameras sheet",
       both_sheets,
       {{kEscape, true, {.cameras_open = true}}, {kEscape, true, {}}},
       {}},
      {"escape cancels a button learn and closes the cameras sheet in one press",
       learning,
       {{kEscape, true, {.learning_action = "camera.seat.2"}}},
       {"controller_learn_cancel()"}},
      {"escape clears cameras_open while V-Ereduv hides the sheet",
       {.cameras_open = true, .xcamera_detected = true},
       {{kEscape, true, {.xcamera_detected = true}}},
       {}},
      {"a presets flag with the settings sheet closed is not a layer",
       {.presets_open = true},
       {{kEscape, false, {.presets_open = true}}},
       {}},
      {"a capture takes p, space and escape and nothing else happens",
       capture_in_settings,
       {{key(Qt::Key_P, "p"), true, capture_in_settings},
        {key(Qt::Key_Space, " "), true, capture_in_settings},
        {kEscape, true, capture_in_settings}},
       {R"(shortcut_key_pressed("p", false, false, false, false))",
        R"(shortcut_key_pressed(" ", false, false, false, false))",
        R"(shortcut_key_pressed("\x1b", false, false, false, false))"}},
      {"a capture goes on with the settings sheet closed",
       {.capture_slot = 0},
       {{kEscape, true, {.capture_slot = 0}},
        {key(Qt::Key_Delete, "\x7f"), true, {.capture_slot = 0}},
        {key(Qt::Key_Backspace, "\b"), true, {.capture_slot = 0}}},
       {R"(shortcut_key_pressed("\x1b", false, false, false, false))",
        R"(shortcut_key_pressed("\x7f", false, false, false, false))",
        R"(shortcut_key_pressed("\x08", false, false, false, false))"}},
      {"under ctrl the capture gets the key's own text, not a control character",
       {.capture_slot = 1},
       {{key(Qt::Key_H, "\x08", Qt::ControlModifier), true, {.capture_slot = 1}},
        {key(Qt::Key_P, "\x10", Qt::ControlModifier | Qt::AltModifier), true, {.capture_slot = 1}},
        {key(Qt::Key_Up, "", Qt::ControlModifier | Qt::MetaModifier), true, {.capture_slot = 1}},
        {key(Qt::Key_F5, "", Qt::ShiftModifier), true, {.capture_slot = 1}},
        {key(Qt::Key_R, "r", Qt::AltModifier), true, {.capture_slot = 1}}},
       {R"(shortcut_key_pressed("H", true, false, false, false))",
        R"(shortcut_key_pressed("P", true, true, false, false))",
        "shortcut_key_pressed(\"\uF700\", true, false, false, true)",
        "shortcut_key_pressed(\"\uF708\", false, false, true, false)",
        R"(shortcut_key_pressed("r", false, true, false, false))"}},
      {"single keys whatever the modifiers",
       {},
       {{key(Qt::Key_Space, " "), true, {}},
        {key(Qt::Key_P, "p"), true, {}},
        {key(Qt::Key_P, "P", Qt::ShiftModifier), true, {}},
        {key(Qt::Key_P, "\x10", Qt::ControlModifier), true, {}},
        {key(Qt::Key_Minus, "-"), true, {}},
        {key(Qt::Key_Underscore, "_", Qt::ShiftModifier), true, {}},
        {key(Qt::Key_Equal, "="), true, {}},
        {key(Qt::Key_Plus, "+", Qt::ShiftModifier), true, {}},
        {key(Qt::Key_0, "0"), true, {}}},
       {"tracking_recenter()", "start_pause_toggle()", "start_pause_toggle()", "start_pause_toggle()",
        "intervention_step(-1)", "intervention_step(-1)", "intervention_step(1)", "intervention_step(1)",
        "intervention_reset()"}},
      {"other keys are left to the window",
       settings_all,
       {{key(Qt::Key_A, "a"), false, settings_all},
        {key(Qt::Key_1, "1"), false, settings_all},
        {key(Qt::Key_Tab, "\t"), false, settings_all},
        {key(Qt::Key_Return, "\r"), false, settings_all},
        {key(Qt::Key_Shift, "", Qt::ShiftModifier), false, settings_all},
        {key(Qt::Key_BracketLeft, "\x1b", Qt::ControlModifier), false, settings_all}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.before);
    shell->clear();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("key " + std::to_string(i + 1));
      EXPECT_EQ(press(c.steps[i].press), c.steps[i].accepted);
      EXPECT_EQ(flags(), c.steps[i].after);
    }
    EXPECT_EQ(test::call_texts(*shell), c.calls);
  }
}

TEST_F(WindowKeys, WithoutHandlersKeysAreStillTaken) {
  shell->remove_all();
  EXPECT_TRUE(press(key(Qt::Key_P, "p")));
  state->set_cameras_open(true);
  state->set_learning_action(QStringLiteral("camera.seat.1"));
  EXPECT_TRUE(press(kEscape));
  EXPECT_FALSE(state->cameras_open());
}

TEST_F(WindowKeys, CaptureOverridesTheWindowShortcuts) {
  auto override_accepted = [&] {
    QKeyEvent event(QEvent::ShortcutOverride, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, "1");
    event.setAccepted(false);
    QCoreApplication::sendEvent(handler.get(), &event);
    return event.isAccepted();
  };
  EXPECT_FALSE(override_accepted());
  state->set_shortcut_capture_slot(0);
  EXPECT_TRUE(override_accepted());
  EXPECT_TRUE(test::call_texts(*shell).empty());
}

TEST(WindowKeyText, EventTextOrKeyCodeText) {
  struct Case {
    int key;
    const char* event_text;
    const char* text;
  };
  const std::vector<Case> cases{
      {Qt::Key_P, "p", "p"},
      {Qt::Key_P, "\x10", "P"},
      {Qt::Key_H, "\x08", "H"},
      {Qt::Key_Backspace, "\x08", "\x08"},
      {Qt::Key_Escape, "\x1b", "\x1b"},
      {Qt::Key_Escape, "", "\x1b"},
      {Qt::Key_Exclam, "!", "!"},
      {Qt::Key_Plus, "+", "+"},
      {Qt::Key_Return, "\r", "\n"},
      {Qt::Key_Delete, "\x7f", "\x7f"},
      {Qt::Key_Up, "", "\uF700"},
      {Qt::Key_F24, "", "\uF71B"},
      {Qt::Key_Adiaeresis, "\xC3\xA4", "\xC3\xA4"},
      {Qt::Key_Shift, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_key_text(c.key, QString::fromUtf8(c.event_text)).toStdString(), c.text)
        << std::hex << c.key;
  }
  // Ctrl+Space: X11's text is NUL.
  EXPECT_EQ(window_key_text(Qt::Key_Space, QString(QChar(0))).toStdString(), " ");
}

}  // namespace
}  // namespace talvor
