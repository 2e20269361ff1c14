// The set-up's pure rules: demo words, the version text, shortcut slots,
// controller mapping migration and the mirrored settings keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "main/app_version.h"
#include "main/demo_mode.h"
#include "main/settings_mirror.h"
#include "main/startup_lists.h"
#include "settings/settings_json.h"

namespace talvor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(DemoWords, PiecesMatchExactlyInOrderOnce) {
  struct Case {
    std::string value;
    std::vector<DemoWord> words;
    bool sim_connected;
  };
  const std::vector<Case> cases = {
      {"", {}, true},
      {"help, diag", {DemoWord::Help}, true},  // " diag" is no word
      {"offline,xcamera", {DemoWord::Offline, DemoWord::Xcamera}, false},
      {"notoffline", {}, false},  // no word, but "offline" is in the value
      {"Help,HELP", {}, true},
      {",,menu,", {DemoWord::Menu}, true},
      {"settings,cameratab,settings", {DemoWord::Settings, DemoWord::Cameratab}, true},
      {"help,diag,menu,xhint,camera,update,running,windows,presets,offline,xcamera,settings,advanced,"
       "cameratab,connection",
       {DemoWord::Help, DemoWord::Diag, DemoWord::Menu, DemoWord::Xhint, DemoWord::Camera, DemoWord::Update,
        DemoWord::Running, DemoWord::Windows, DemoWord::Presets, DemoWord::Offline, DemoWord::Xcamera,
        DemoWord::Settings, DemoWord::Advanced, DemoWord::Cameratab, DemoWord::Connection},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(demo_words(c.value), c.words) << '"' << c.value << '"';
    EXPECT_EQ(demo_sim_connected(c.value), c.sim_connected) << '"' << c.value << '"';
  }
}

TEST(DemoWords, ModeFollowsTheVariableReadAfreshEachTime) {
  std::optional<std::string> value;
  const EnvReader env = [&](const char* name) -> std::optional<std::string> {
    EXPECT_STREQ(name, "TLVR_DEMO");
    return value;
  };
  EXPECT_FALSE(demo_mode_value(env));
  value = "";
  EXPECT_EQ(demo_mode_value(env), "") << "an empty value is demo mode";
  value = "help";
  EXPECT_EQ(demo_mode_value(env), "help");
}

TEST(AppVersion, BuildNumberTexts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"118", "1.0.0 (build 118)"},
      {" 118\n", "1.0.0 (build 118)"},
      {"+118", "1.0.0 (build 118)"},
      {"0118", "1.0.0 (build 118)"},
      {"0", "1.0.0 (build 0)"},
      {"18446744073709551615", "1.0.0 (build 18446744073709551615)"},
      {"18446744073709551616", "1.0.0"},  // no unsigned 64-bit number
      {"", "1.0.0"},
      {"   ", "1.0.0"},
      {"+", "1.0.0"},
      {"-1", "1.0.0"},
      {"++1", "1.0.0"},
      {"1 1", "1.0.0"},
      {"11a", "1.0.0"},
      {"build", "1.0.0"},
  };
  for (const auto& [build, text] : cases) EXPECT_EQ(app_version_text(build), text) << '"' << build << '"';
  EXPECT_EQ(app_version_text(), "1.0.0 (build 118)");
}

TEST(HotkeySlots, SevenBindingsInSlotOrder) {
  const std::vector<HotkeyBinding> defaults = {
      {"start", "Ctrl+Alt+Space"}, {"recenter", "Ctrl+Alt+R"}, {"rebase", "Ctrl+Alt+B"},
      {"glance", "Ctrl+Alt+G"},    {"sens_down", "Ctrl+Alt+-"}, {"sens_up", "Ctrl+Alt+="},
      {"sens_reset", "Ctrl+Alt+0"}};
  EXPECT_EQ(hotkey_bindings_resolve({}), defaults);

  std::vector<HotkeyBinding> expected = defaults;
  expected[1].combo = "F5";
  expected[6].combo = "";  // a cleared slot stays cleared
  EXPECT_EQ(hotkey_bindings_resolve({{"sens_reset", ""},
                                     {"zoom", "Ctrl+Z"},
                                     {"recenter", "F5"},
                                     {"recenter", "F6"},
                                     {"Recenter", "F7"}}),
            expected);
}

TEST(MappingMigration, OldIdentifiersRenamedUnknownDroppedLaterWins) {
  const std::vector<Action> table = actions_table_build();
  struct Case {
    std::vector<ButtonMapping> saved;
    std::vector<ButtonMapping> migrated;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{{"app.start", 3}, {"tracker.toggle", 5}}, {{"tracker.toggle", 5}}},
      {{{"app.start", 3}, {"sim.pause", 3}}, {{"sim.togglePause", 3}}},
      {{{"no.such.action", 1}, {"app.recenter", 2}}, {{"tracker.recenter", 2}}},
      {{{"app.rebase", 1},
        {"app.glance", 2},
        {"app.sens_up", 3},
        {"app.sens_down", 4},
        {"app.sens_reset", 5},
        {"APP.START", 6}},
       {{"tracker.rebase", 1},
        {"tracker.glance.toggle", 2},
        {"tracker.intervention.up", 3},
        {"tracker.intervention.down", 4},
        {"tracker.intervention.reset", 5}}},
      {{{"camera.quickview.0", 7}, {"tracker.recenter", 8}}, {{"camera.quickview.0", 7}, {"tracker.recenter", 8}}},
  };
  for (const Case& c : cases) EXPECT_EQ(button_mappings_migrate(c.saved, table), c.migrated);
}

TEST(SettingsMirror, KeysAreTheFilesScalarKeysInOrder) {
  std::string text;
  settings_to_json(settings_defaults(), text);
  const auto json = nlohmann::ordered_json::parse(text);
  std::vector<std::string> scalar_keys;
  for (const auto& [key, value] : json.items()) {
    if (!value.is_array() && key != "send_crash_reports") scalar_keys.push_back(key);
  }
  const std::vector<std::string> mirrored(std::begin(kMirroredSettingKeys), std::end(kMirroredSettingKeys));
  EXPECT_EQ(mirrored, scalar_keys);
}

}  // namespace
}  // namespace talvor
