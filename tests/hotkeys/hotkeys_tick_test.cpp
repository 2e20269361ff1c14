// The timer tick against the in-memory shortcut facility.
#include <gtest/gtest.h>

#include "fake_app_state.h"
#include "hotkeys/hotkey_text.h"
#include "hotkeys/hotkeys.h"

namespace talvor {
namespace {

class HotkeyTick : public ::testing::Test {
 protected:
  void SetUp() override {
    hotkeys_shortcuts_changed() = false;
    registry.factory = [this]() -> Result<std::unique_ptr<HotkeyFacility>> {
      ++created;
      if (!create_error.empty()) return make_error(create_error);
      auto f = std::make_unique<FakeHotkeyFacility>();
      facility = f.get();
      for (const auto& combo : taken) f->take(combo);
      return std::unique_ptr<HotkeyFacility>(std::move(f));
    };
    registry.log = [this](const std::string& line) { lines.push_back(line); };
  }

  void tick() { hotkeys_timer_tick(window, flags, registry); }
  void press(const std::string& text) { facility->press(*hotkey_parse(text)); }

  std::shared_ptr<test::FakeAppState> app = std::make_shared<test::FakeAppState>();
  WindowHandle window = app;
  HotkeyTimerFlags flags;
  HotkeyRegistry registry;
  FakeHotkeyFacility* facility = nullptr;
  std::vector<HotkeyCombo> taken;
  std::string create_error;
  int created = 0;
  std::vector<std::string> lines;
};

TEST_F(HotkeyTick, FirstTickRegistersAllSevenAndEachFiresItsCallback) {
  tick();
  ASSERT_NE(facility, nullptr);
  EXPECT_EQ(facility->registered().size(), 7u);
  EXPECT_TRUE(lines.empty());
  struct Case {
    std::string text;
    std::string call;
  };
  const std::vector<Case> cases{
      {"Ctrl+Alt+Space", "start_pause_toggle"}, {"Ctrl+Alt+R", "tracking_recenter"},
      {"Ctrl+Alt+B", "tracking_rebase"},        {"Ctrl+Alt+G", "glance_toggle"},
      {"Ctrl+Alt+-", "intervention_step(-1)"},  {"Ctrl+Alt+=", "intervention_step(1)"},
      {"Ctrl+Alt+0", "intervention_reset"},
  };
  for (const Case& c : cases) {
    app->clear_calls();
    press(c.text);
    tick();
    EXPECT_EQ(app->calls_copy(), std::vector<std::string>{c.call}) << c.text;
  }
  EXPECT_EQ(created, 1);
}

TEST_F(HotkeyTick, DispatchOfUnknownCodesStartsOrPauses) {
  for (std::uint8_t code : {0, 7, 200}) hotkeys_dispatch(*app, code);
  EXPECT_EQ(app->calls_copy(), std::vector<std::string>(3, "start_pause_toggle"));
}

TEST_F(HotkeyTick, CaptureSuspendsAndTheFirstTickAfterItRegistersAgain) {
  tick();
  app->capture_slot = 2;
  tick();
  EXPECT_TRUE(facility->registered().empty());
  // Events that still arrive during the capture are dropped.
  facility->queue({hotkey_parse("Ctrl+Alt+R")->id(), true});
  tick();
  EXPECT_TRUE(app->calls_copy().empty());
  // The user picked a new text for recenter while capturing.
  app->texts[1] = "Ctrl+Shift+F9";
  app->capture_slot = -1;
  tick();
  EXPECT_EQ(facility->registered().size(), 7u);
  press("Ctrl+Alt+R");
  press("Ctrl+Shift+F9");
  tick();
  EXPECT_EQ(app->calls_copy(), std::vector<std::string>{"tracking_recenter"});
}

TEST_F(HotkeyTick, CaptureRunningAtStartRegistersNothingUntilItEnds) {
  app->capture_slot = 0;
  tick();
  ASSERT_NE(facility, nullptr);
  EXPECT_TRUE(facility->registered().empty());
  app->capture_slot = -1;
  tick();
  EXPECT_EQ(facility->registered().size(), 7u);
}

TEST_F(HotkeyTick, ChangedFlagRegistersAgainOnceAndIsCleared) {
  tick();
  const int calls = facility->register_calls();
  tick();
  EXPECT_EQ(facility->register_calls(), calls);  // nothing changed, nothing redone
  app->texts[3] = "";
  hotkeys_shortcuts_changed() = true;
  tick();
  EXPECT_FALSE(hotkeys_shortcuts_changed());
  EXPECT_EQ(facility->registered().size(), 6u);
  EXPECT_EQ(facility->register_calls(), calls + 6);
  press("Ctrl+Alt+G");
  tick();
  EXPECT_TRUE(app->calls_copy().empty());
}

TEST_F(HotkeyTick, BadAndTakenTextsAreReportedPerSlotAndTheOthersWork) {
  taken.push_back(*hotkey_parse("Ctrl+Alt+B"));
  app->texts = {"Ctrl+Alt+Space", "Shift+R", "Ctrl+Alt+B", "  ", "Ctrl+Alt+-", "", "Ctrl+!"};
  tick();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[hotkeys] Shift+R cannot be used as a shortcut, skipping recenter\n",
                       "[hotkeys] Ctrl+Alt+B is taken, skipping rebase: held by another program\n",
                       "[hotkeys] Ctrl+! cannot be used as a shortcut, skipping sens_reset\n",
                   }));
  EXPECT_EQ(facility->registered().size(), 2u);
  press("Ctrl+Alt+Space");
  press("Ctrl+Alt+-");
  tick();
  EXPECT_EQ(app->calls_copy(), (std::vector<std::string>{"start_pause_toggle", "intervention_step(-1)"}));
}

TEST_F(HotkeyTick, MissingRowsTakeTheDefaultTexts) {
  app->texts = {"F7"};
  tick();
  EXPECT_EQ(facility->registered().size(), 7u);
  press("F7");
  press("Ctrl+Alt+0");
  tick();
  EXPECT_EQ(app->calls_copy(), (std::vector<std::string>{"start_pause_toggle", "intervention_reset"}));
}

TEST_F(HotkeyTick, SameTextInTwoSlotsRegistersOnceAndReportsTheSecond) {
  app->texts[2] = "Ctrl+Alt+R";
  tick();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[hotkeys] Ctrl+Alt+R is taken, skipping rebase: already registered\n");
  press("Ctrl+Alt+R");
  tick();
  EXPECT_EQ(app->calls_copy(), std::vector<std::string>{"tracking_recenter"});
}

TEST_F(HotkeyTick, ReleasesAndUnknownIdentifiersAreDropped) {
  tick();
  facility->queue({hotkey_parse("Ctrl+Alt+R")->id(), false});
  facility->queue({12345u, true});
  tick();
  EXPECT_TRUE(app->calls_copy().empty());
}

TEST_F(HotkeyTick, FacilityThatCannotBeCreatedGivesOneLineAndStaysOff) {
  create_error = "no X display (DISPLAY is not set)";
  for (int i = 0; i < 5; ++i) tick();
  app->capture_slot = 1;
  tick();
  app->capture_slot = -1;
  hotkeys_shortcuts_changed() = true;
  tick();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "[hotkeys] system-wide shortcuts are unavailable: no X display (DISPLAY is not set)\n"});
}

TEST_F(HotkeyTick, GoneWindowDoesNothing) {
  app.reset();
  tick();
  EXPECT_EQ(created, 0);
  EXPECT_FALSE(flags.started);
}

}  // namespace
}  // namespace talvor
