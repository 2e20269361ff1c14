// The settings commit, the "User" rule of settings_changed, send_crash_reports
// carried over from the file, and the intervention values kept per aircraft.
#include <gmock/gmock.h>

#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "handler_rig.h"
#include "main/settings_commit.h"
#include "main/ui_settings.h"

namespace talvor {
namespace {

using test::HandlerRig;
using test::Kind;

// The keys of settings.json as the file lists them, top level only.
std::vector<std::string> top_level_keys(const std::string& text) {
  std::vector<std::string> keys;
  static const std::regex key(R"re(^  "([a-z_]+)":)re");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, key)) keys.push_back(m[1]);
  }
  return keys;
}

TEST(SettingsCommit, InterventionStepReachesTheFileWithEveryKeyInOrder) {
  Saved saved;
  saved.intervention = 1.03f;
  saved.preset_name = "Chill";
  saved.custom_presets = {{"Mine", Tuning{}}};
  HandlerRig rig({.settings = saved, .real_saver = true});
  rig.state().intervention_step(+1);

  auto written = rig.wait_for_file([](const Saved& s) { return s.intervention != 1.03f; });
  ASSERT_TRUE(written);
  EXPECT_EQ(written->intervention, 1.1f);
  EXPECT_EQ(written->preset_name, "Chill");
  const std::string text = test::read_text(rig.settings_path());
  EXPECT_THAT(text, testing::HasSubstr("\n  \"intervention\": 1.1,\n"));
  EXPECT_THAT(top_level_keys(text),
              testing::ElementsAre(
                  "custom_presets", "xcamera_hint_shown", "send_crash_reports", "dial_hint_shown",
                  "camera_resolution", "smooth_transitions", "transition_speed", "angular_scale", "position_scale",
                  "glance_mode", "sens_yaw", "sens_pitch", "sens_roll", "smoothing", "gamma", "max_yaw", "max_pitch",
                  "max_roll", "pause_on_interaction", "pos_x", "pos_y", "pos_z", "pos_gamma", "dz_yaw", "dz_pitch",
                  "dz_roll", "dz_x", "dz_y", "dz_z", "eye_tracking", "eye_max_offset", "eye_gain", "eye_dwell",
                  "auto_center", "ac_angle", "ac_pos", "ac_dwell", "auto_pause", "auto_pause_delay",
                  "glance_sensitivity", "intervention", "sensitivities", "hotkeys", "controller_enabled",
                  "controller_mappings", "camera_anim_speed", "adaptive_fps", "fixed_fps", "target_fps",
                  "direct_datarefs", "custom_connection", "output_mode", "fps_source", "camera_name", "preset_name",
                  "xplane_host", "xplane_port", "connection_mode", "xplane_udp_port"));
  // Everything else as it was, the shortcut slots now spelled out and the
  // aircraft in the window (the demo's) remembered with its values.
  Saved expected = saved;
  expected.intervention = 1.1f;
  expected.hotkeys = rig.store().hotkeys;
  expected.sensitivities = {{"Cessna 172SP", 1.1f, 1.0f}};
  EXPECT_EQ(*written, expected);

  // settings_changed resent the configuration, then the step did once more.
  const std::vector<TrackerCommand> sent = rig.commands();
  ASSERT_EQ(sent.size(), 2u);
  for (const TrackerCommand& c : sent) {
    ASSERT_EQ(c.kind, Kind::Configure);
    EXPECT_EQ(c.config->mapping.intervention, 1.1f);
  }
}

TEST(SettingsCommit, SnapshotHoldsTheWindowTheListsAndTheMappings) {
  Saved saved;
  saved.custom_presets = {{"Mine", Tuning{}}};
  saved.sensitivities = {{"Baron 58", 1.25f, 0.9f}};
  saved.controller_mappings = {{"tracker.recenter", 4}};
  HandlerRig rig({.settings = saved});
  AppState& s = rig.state();
  s.set_aircraft_name(QString());
  s.set_camera_name(QStringLiteral("Desk Cam"));
  s.set_xplane_udp_port(QStringLiteral("49001"));
  rig.rig.shell->ctx.controller->mappings.push_back({"tracker.rebase", 9});

  s.settings_save();
  const std::vector<Saved> snaps = rig.snapshots();
  ASSERT_EQ(snaps.size(), 1u);
  Saved expected = settings_from_ui(s);
  expected.custom_presets = saved.custom_presets;
  expected.sensitivities = saved.sensitivities;
  expected.hotkeys = rig.store().hotkeys;
  expected.controller_mappings = {{"tracker.recenter", 4}, {"tracker.rebase", 9}};
  EXPECT_EQ(snaps[0], expected);
  EXPECT_EQ(snaps[0].camera_name, "Desk Cam");
  EXPECT_TRUE(rig.commands().empty()) << "saving alone does not reconfigure";
  EXPECT_EQ(s.preset_name(), QStringLiteral("Default"));
  EXPECT_EQ(rig.store().sensitivities, saved.sensitivities) << "no aircraft, no entry";
}

TEST(SettingsCommit, TuningThatLeavesTheReferenceMakesThePresetUser) {
  struct Case {
    const char* what;
    std::function<void(AppState&)> edit;
    bool user;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"nothing", [](AppState&) {}, false},
      {"sens_yaw", [](AppState& s) { s.set_sens_yaw(81.0f); }, true},
      {"sens_yaw and back", [](AppState& s) { s.set_sens_yaw(81.0f); s.settings_changed(); s.set_sens_yaw(80.0f); },
       true},
      {"the last bit of dz_z", [](AppState& s) { s.set_dz_z(std::nextafter(0.5f, 1.0f)); }, true},
      {"a NaN", [nan](AppState& s) { s.set_ac_pos(nan); }, true},
      {"glance_mode", [](AppState& s) { s.set_glance_mode(3); }, true},
      {"eye_tracking", [](AppState& s) { s.set_eye_tracking(true); }, true},
      {"intervention", [](AppState& s) { s.set_intervention(1.5f); }, false},
      {"glance_sensitivity", [](AppState& s) { s.set_glance_sensitivity(0.5f); }, false},
      {"a setting outside the tuning", [](AppState& s) { s.set_auto_pause(true); }, false},
  };
  HandlerRig rig;
  AppState& s = rig.state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tuning_to_ui(s, Tuning{});
    s.set_intervention(1.0f);
    s.set_glance_sensitivity(1.0f);
    s.set_preset_name(QStringLiteral("GA"));
    rig.store().reference_tuning = Tuning{};
    (void)rig.snapshots();
    (void)rig.commands();

    c.edit(s);
    s.settings_changed();
    const QString name = c.user ? QStringLiteral("User") : QStringLiteral("GA");
    EXPECT_EQ(s.preset_name(), name);
    const std::vector<Saved> snaps = rig.snapshots();
    ASSERT_FALSE(snaps.empty());
    EXPECT_EQ(QString::fromStdString(snaps.back().preset_name), name);
    const std::vector<TrackerCommand> sent = rig.commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().kind, Kind::Configure);
    EXPECT_EQ(rig.store().reference_tuning, Tuning{}) << "an edit never moves the reference";
  }
  // "User" stays "User" even when the tuning matches again.
  s.set_preset_name(QStringLiteral("User"));
  s.settings_changed();
  EXPECT_EQ(s.preset_name(), QStringLiteral("User"));
}

TEST(SendCrashReports, OptOutMadeOutsideSurvivesCommitsAndAnUnreadableFile) {
  Saved saved;
  saved.send_crash_reports = false;
  HandlerRig rig({.settings = saved, .real_saver = true});
  AppState& s = rig.state();
  int mark = 0;
  // Commits with a mark, and the file once the saver wrote it.
  auto commit = [&] {
    const std::string text = "mark " + std::to_string(++mark);
    s.set_camera_name(QString::fromStdString(text));
    s.settings_save();
    return rig.wait_for_file([&](const Saved& f) { return f.camera_name == text; });
  };

  for (int i = 0; i < 5; ++i) {
    auto written = commit();
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->send_crash_reports);
  }

  // Another program caught half-way through writing the file.
  const std::string damaged = "{\"send_crash_reports\": fal";
  test::write_text(rig.settings_path(), damaged);
  auto written = commit();
  ASSERT_TRUE(written);
  EXPECT_FALSE(written->send_crash_reports);
  EXPECT_EQ(test::read_text(rig.settings_path().string() + ".bad"), damaged);
  for (int i = 0; i < 3; ++i) {
    written = commit();
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->send_crash_reports);
  }

  // A value changed outside while the program runs is carried over either way.
  Saved outside = *written;
  outside.send_crash_reports = true;
  rig.rig.write_settings(outside);
  written = commit();
  ASSERT_TRUE(written);
  EXPECT_TRUE(written->send_crash_reports);
  outside = *written;
  outside.send_crash_reports = false;
  rig.rig.write_settings(outside);
  written = commit();
  ASSERT_TRUE(written);
  EXPECT_FALSE(written->send_crash_reports);

  // No file at all: the default.
  std::filesystem::remove(rig.settings_path());
  written = commit();
  ASSERT_TRUE(written);
  EXPECT_TRUE(written->send_crash_reports);
}

TEST(SendCrashReports, ReadWithoutAFileOrFolderGivesTrueAndAnUnreadableOneTheLastValue) {
  HandlerRig rig;
  SettingsStore& store = rig.store();
  EXPECT_TRUE(send_crash_reports_current(store)) << "no file";
  store.send_crash_reports = false;
  EXPECT_TRUE(send_crash_reports_current(store)) << "no file, whatever was known";
  EXPECT_FALSE(store.send_crash_reports) << "a missing file teaches nothing";

  test::write_text(rig.settings_path(), "not json");
  EXPECT_FALSE(send_crash_reports_current(store));
  std::filesystem::remove(rig.settings_path());
  std::filesystem::create_directory(rig.settings_path());  // exists, cannot be read
  EXPECT_FALSE(send_crash_reports_current(store));
  std::filesystem::remove(rig.settings_path());

  Saved opted_in;
  rig.rig.write_settings(opted_in);
  EXPECT_TRUE(send_crash_reports_current(store));
  EXPECT_TRUE(store.send_crash_reports) << "a good read is remembered";

  test::ScopedEnv gone("TLVR_CONFIG_DIR", (rig.rig.config() / "no" / "such").string());
  store.send_crash_reports = false;
  EXPECT_TRUE(send_crash_reports_current(store)) << "no folder";
}

// A slider drag commits on every pointer move: the file is parsed only when
// its modification time or size changed. Texts of one size tell an unparsed
// file by the value that comes back.
TEST(SendCrashReports, TheFileIsParsedAgainOnlyWhenItsTimeOrSizeChanged) {
  HandlerRig rig;
  SettingsStore& store = rig.store();
  const std::filesystem::path file = rig.settings_path();
  const std::string off = R"({"send_crash_reports":false})";
  const std::string on = R"({"send_crash_reports": true})";
  const std::string damaged = R"({"send_crash_reports": tru })";
  const std::string off_longer = R"({"send_crash_reports": false})";
  const std::string on_longer = R"({"send_crash_reports":  true})";
  ASSERT_EQ(off.size(), on.size());
  ASSERT_EQ(off.size(), damaged.size());
  ASSERT_EQ(off_longer.size(), on_longer.size());
  test::write_text(file, off);
  const auto t0 = std::filesystem::last_write_time(file);
  const auto t1 = t0 + std::chrono::seconds(1);
  struct Step {
    const char* what;
    std::optional<std::string> text;  // nothing: no file
    std::filesystem::file_time_type mtime;
    bool expected;
  };
  const Step steps[] = {
      {"first read", off, t0, false},
      {"same time and size: not parsed", on, t0, false},
      {"a new time with the same size: read", on, t1, true},
      {"same time and size again: not parsed", off, t1, true},
      {"a new size at the same time: read", off_longer, t1, false},
      {"no file", std::nullopt, t1, true},
      {"back with the time and size of the last read: read", on_longer, t1, true},
      {"unreadable: the last value", damaged, t0, true},
      {"mended at the same time and size: read, a failed read is no read", off, t0, false},
  };
  for (const Step& step : steps) {
    if (step.text) {
      test::write_text(file, *step.text);
      std::filesystem::last_write_time(file, step.mtime);
    } else {
      std::filesystem::remove(file);
    }
    EXPECT_EQ(send_crash_reports_current(store), step.expected) << step.what;
  }
}

TEST(AircraftChanged, EachAircraftKeepsItsInterventionValues) {
  Saved saved;
  saved.sensitivities = {{"From file", 1.03f, 0.47f}};
  HandlerRig rig({.settings = saved});
  AppState& s = rig.state();
  SettingsStore& store = rig.store();
  auto fly = [&](const char* aircraft) {
    s.set_aircraft_name(QString::fromUtf8(aircraft));
    s.aircraft_changed();
  };

  s.set_intervention(1.25f);
  s.set_glance_sensitivity(0.9f);
  fly("A");
  EXPECT_EQ(store.current_aircraft, "A");
  EXPECT_TRUE(rig.commands().empty()) << "A is new";
  fly("A");
  EXPECT_TRUE(rig.commands().empty());

  fly("B");
  EXPECT_EQ(s.intervention(), 1.25f) << "B inherits A's values";
  EXPECT_EQ(s.glance_sensitivity(), 0.9f);
  EXPECT_TRUE(rig.commands().empty());
  EXPECT_THAT(store.sensitivities, testing::Contains(AircraftSensitivity{"A", 1.25f, 0.9f}));

  // A commit records the aircraft in the window.
  s.set_intervention(0.8f);
  s.settings_save();
  EXPECT_THAT(store.sensitivities, testing::Contains(AircraftSensitivity{"B", 0.8f, 0.9f}));

  fly("A");
  EXPECT_EQ(s.intervention(), 1.25f);
  EXPECT_EQ(s.glance_sensitivity(), 0.9f);
  std::vector<TrackerCommand> sent = rig.commands();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].kind, Kind::Configure);
  EXPECT_EQ(sent[0].config->mapping.intervention, 1.25f);
  EXPECT_EQ(sent[0].config->mapping.glance_sensitivity, 0.9f);
  EXPECT_EQ(store.sensitivities, (std::vector<AircraftSensitivity>{
                                     {"From file", 1.03f, 0.47f}, {"A", 1.25f, 0.9f}, {"B", 0.8f, 0.9f}}));

  // Values from the file come back as they are, off the dial's grid.
  fly("From file");
  EXPECT_EQ(s.intervention(), 1.03f);
  EXPECT_EQ(s.glance_sensitivity(), 0.47f);
  EXPECT_EQ(rig.commands().size(), 1u);
  EXPECT_EQ(rig.snapshots().size(), 1u) << "only the one commit above";

  // No aircraft: nothing is recorded for it.
  fly("");
  const auto before = store.sensitivities;
  s.settings_save();
  EXPECT_EQ(store.sensitivities, before);
}

TEST(SettingsHandlers, DoNothingOffTheUiThread) {
  HandlerRig rig;
  AppState& s = rig.state();
  const Saved before = settings_from_ui(s);
  std::thread([&] {
    s.settings_changed();
    s.settings_save();
    s.aircraft_changed();
    s.dial_hint_seen();
  }).join();
  EXPECT_TRUE(rig.commands().empty());
  EXPECT_TRUE(rig.snapshots().empty());
  EXPECT_EQ(settings_from_ui(s), before);
  EXPECT_EQ(rig.store().current_aircraft, "");
}

TEST(SettingsExit, ChangeMadeJustBeforeTheWindowClosesIsWritten) {
  // The program's own settle.
  HandlerRig rig({.real_saver = true, .settle = std::chrono::milliseconds(300)});
  ShellWindow& window = *rig.rig.shell->window;
  QTimer::singleShot(0, [&window] {
    window.state().set_sens_yaw(12.5f);
    window.state().settings_changed();
    window.window().adapter().close();
  });
  EXPECT_EQ(app_run(*rig.rig.shell), 0);
  auto written = read_settings_file(rig.settings_path());
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written->sens_yaw, 12.5f);
  EXPECT_EQ(written->preset_name, "User");
}

}  // namespace
}  // namespace talvor
