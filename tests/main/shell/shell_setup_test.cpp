// The set-up: demo mode, the settings copied into the window, the first
// tracker configuration, the lists brought in and the link cells.
#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "main/settings_mirror.h"
#include "main/ui_settings.h"
#include "output/pose_output.h"
#include "output/trackir_provider.h"
#include "shell_rig.h"
#include "tracking/tracker_config.h"

namespace talvor {
namespace {

using test::ShellRig;

TEST(ShellSetup, DemoModeAppliesItsWordsAndReachesNoSimulator) {
  struct Case {
    std::string demo;
    std::function<void(AppState&)> check;
  };
  const std::vector<Case> cases = {
      {"",
       [](AppState& s) {
         EXPECT_TRUE(s.sim_connected());
         EXPECT_FALSE(s.help_visible());
         EXPECT_FALSE(s.settings_open());
       }},
      {"help, diag",
       [](AppState& s) {
         EXPECT_TRUE(s.help_visible());
         EXPECT_FALSE(s.diagnostics_visible()) << "\" diag\" is no word";
       }},
      {"offline,xcamera",
       [](AppState& s) {
         EXPECT_FALSE(s.sim_connected());
         EXPECT_TRUE(s.xcamera_detected());
         EXPECT_FALSE(s.xcamera_hint_visible());
       }},
      {"notoffline", [](AppState& s) { EXPECT_FALSE(s.sim_connected()); }},
      {"update,connection,xhint,camera,running,menu",
       [](AppState& s) {
         EXPECT_EQ(s.update_title(), QStringLiteral("Version 1.0.1 · Pellam 2"));
         EXPECT_EQ(s.update_notes(),
                   QStringLiteral("1.0.1: Faster face tracking start, fixes for the camera panel."));
         EXPECT_EQ(s.update_state(), 2);
         EXPECT_TRUE(s.update_sheet_visible());
         EXPECT_TRUE(s.settings_open());
         EXPECT_EQ(s.settings_page(), 3);
         EXPECT_TRUE(s.xcamera_detected());
         EXPECT_TRUE(s.xcamera_hint_visible());
         EXPECT_TRUE(s.cameras_open());
         EXPECT_TRUE(s.tracking_running());
         EXPECT_TRUE(s.menu_open());
         EXPECT_TRUE(s.sim_connected());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE('"' + c.demo + '"');
    ShellRig rig;
    rig.env["TLVR_DEMO"] = c.demo;
    Saved saved;
    saved.xplane_host = "10.0.0.9";
    saved.xplane_port = "9999";
    saved.connection_mode = 1;
    rig.write_settings(saved);
    rig.start();
    AppState& s = rig.state();
    c.check(s);
    EXPECT_TRUE(s.initialised());
    EXPECT_TRUE(s.platform_windows());
    EXPECT_TRUE(s.platform_linux()) << "no camera privacy page to offer here";
    EXPECT_EQ(s.app_version_text(), QStringLiteral("1.0.0 (build 118)"));
    EXPECT_EQ(s.aircraft_name(), QStringLiteral("Cessna 172SP")) << "the window's own value stays";
    EXPECT_EQ(s.xplane_host(), QStringLiteral("10.0.0.9"));
    // The cells keep their defaults: no link thread runs, nothing is configured.
    const Endpoint e = xplane_endpoint_snapshot(rig.shell->ctx.link);
    EXPECT_EQ(e.host, "127.0.0.1");
    EXPECT_EQ(e.port, "8086");
    EXPECT_EQ(rig.shell->ctx.link.mode->load(), 0);
    EXPECT_FALSE(rig.shell->controller.joinable()) << "no controller worker in demo mode";
    // The first listing runs in demo mode too (the fake has no camera).
    EXPECT_TRUE(test::pump_until([&] { return rig.shell->ctx.camera_list_first->load(); }));
  }
}

TEST(ShellSetup, TrackirRegistrationIsReadFromTheStore) {
  for (bool registered : {false, true}) {
    ShellRig rig;
    rig.env["TLVR_DEMO"] = "";
    if (registered) {
      rig.registry->put(kNpclientLocationKey, kNpclientPathValue,
                        RegistryValue::text(path_normalize_for_compare(rig.config())));
    }
    rig.start();
    EXPECT_EQ(rig.state().trackir_registered(), registered);
  }
}

// Every mirrored key with a value other than its default.
Saved non_default_settings() {
  Saved s;
  const Saved d;
  int n = 1;
  auto other = [&n](auto def) -> decltype(def) {
    using T = decltype(def);
    ++n;
    if constexpr (std::is_same_v<T, bool>) {
      return !def;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
      return def + n;
    } else if constexpr (std::is_same_v<T, float>) {
      // Values whose last bit matters.
      return std::nextafter(def + static_cast<float>(n) * 0.1f, 1e9f);
    } else {
      return "text " + std::to_string(n) + " \xC3\xA9";
    }
  };
#define TALVOR_OTHER(key, type) s.key = other(d.key);
  TALVOR_SETTINGS_MIRROR(TALVOR_OTHER)
#undef TALVOR_OTHER
  s.glance_mode = 2;
  s.output_mode = 1;  // TrackIR
  s.camera_resolution = 1;
  s.connection_mode = 2;
  s.custom_presets = {{"Mine", Tuning{}}};
  s.sensitivities = {{"Baron 58", 1.25f, 0.9f}};
  s.hotkeys = {{"recenter", "F5"}, {"zoom", "Ctrl+Z"}};
  s.controller_mappings = {{"app.start", 3}, {"tracker.toggle", 5}, {"nothing.here", 6}};
  s.send_crash_reports = false;
  return s;
}

void expect_same_config(const TrackerConfig& a, const TrackerConfig& b) {
  EXPECT_EQ(a.camera_name, b.camera_name);
  EXPECT_EQ(a.fixed_rate, b.fixed_rate);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.target_fps), std::bit_cast<std::uint32_t>(b.target_fps));
  static_assert(sizeof(MappingParams) == 33 * 4 + 4, "no padding to compare");
  EXPECT_EQ(std::memcmp(&a.mapping, &b.mapping, sizeof(MappingParams)), 0);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.auto_pause_delay), std::bit_cast<std::uint64_t>(b.auto_pause_delay));
  EXPECT_EQ(a.camera_resolution, b.camera_resolution);
  EXPECT_EQ(a.auto_pause, b.auto_pause);
}

TEST(ShellSetup, EverySettingReachesItsPropertyBitExactAndTheFirstConfiguration) {
  output_mode_mirror().store(0);
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.hold_tracker = true;
  const Saved saved = non_default_settings();
  rig.write_settings(saved);
  rig.start();
  const AppState& s = rig.state();

  auto same = [](const auto& property, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, float>) {
      return std::bit_cast<std::uint32_t>(property) == std::bit_cast<std::uint32_t>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return property.toStdString() == value;
    } else {
      return property == value;
    }
  };
#define TALVOR_CHECK_KEY(key, type) EXPECT_TRUE(same(s.key(), saved.key)) << #key;
  TALVOR_SETTINGS_MIRROR(TALVOR_CHECK_KEY)
#undef TALVOR_CHECK_KEY

  EXPECT_EQ(output_mode_mirror().load(), 1) << "stored before the configuration is sent";
  TrackerCommand first = tracker_command_try_recv(*rig.tracker);
  ASSERT_EQ(first.kind, TrackerCommand::Kind::Configure);
  expect_same_config(*first.config, tracker_config_from_saved(saved));
  EXPECT_EQ(first.config->target_fps, saved.target_fps) << "fixed_fps is on";

  const SettingsStore& store = *rig.shell->ctx.store;
  EXPECT_EQ(store.custom_presets, saved.custom_presets);
  EXPECT_EQ(store.sensitivities, saved.sensitivities);
  ASSERT_EQ(store.hotkeys.size(), 7u);
  EXPECT_EQ(store.hotkeys[1], (HotkeyBinding{"recenter", "F5"}));
  EXPECT_EQ(store.current_aircraft, "");
  EXPECT_EQ(store.reference_tuning, tuning_from_ui(s));
  EXPECT_EQ(store.reference_tuning.sens_yaw, saved.sens_yaw);
  const ControllerState& controller = *rig.shell->ctx.controller;
  EXPECT_EQ(controller.mappings, (std::vector<ButtonMapping>{{"tracker.toggle", 5}}));
  EXPECT_EQ(controller.enabled.load(), saved.controller_enabled);
  EXPECT_THAT(rig.shell->window->shortcut_texts(),
              testing::ElementsAre("Ctrl+Alt+Space", "F5", "Ctrl+Alt+B", "Ctrl+Alt+G", "Ctrl+Alt+-",
                                   "Ctrl+Alt+=", "Ctrl+Alt+0"));
  output_mode_mirror().store(0);
}

TEST(ShellSetup, NoSettingsFileGivesTheDefaults) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.hold_tracker = true;
  rig.start();
  const Saved expected = [] {
    Saved d = settings_defaults();
    d.custom_presets.clear();
    d.sensitivities.clear();
    d.hotkeys.clear();
    d.controller_mappings.clear();
    return d;
  }();
  EXPECT_EQ(settings_from_ui(rig.state()), expected);
  EXPECT_EQ(rig.shell->ctx.store->hotkey_texts(),
            (std::vector<std::string>{"Ctrl+Alt+Space", "Ctrl+Alt+R", "Ctrl+Alt+B", "Ctrl+Alt+G", "Ctrl+Alt+-",
                                      "Ctrl+Alt+=", "Ctrl+Alt+0"}));
  EXPECT_TRUE(rig.shell->ctx.controller->mappings.empty());
  TrackerCommand first = tracker_command_try_recv(*rig.tracker);
  ASSERT_EQ(first.kind, TrackerCommand::Kind::Configure);
  expect_same_config(*first.config, tracker_config_from_saved(settings_defaults()));
  EXPECT_FALSE(std::filesystem::exists(rig.config() / "settings.json")) << "reading writes nothing";
}

}  // namespace
}  // namespace talvor
