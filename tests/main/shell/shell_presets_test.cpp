// Factory and custom presets: what each selection writes, the naming of new
// presets, the list the window shows and the reference of the "User" rule.
#include <gmock/gmock.h>

#include "handler_rig.h"
#include "main/presets.h"
#include "main/settings_commit.h"
#include "main/ui_settings.h"

namespace talvor {
namespace {

using test::HandlerRig;
using test::Kind;

// A tuning with every value off its default, so untouched values show.
Tuning odd_tuning() {
  Tuning t;
  t.smooth_transitions = false;
  t.transition_speed = 0.91f;
  t.angular_scale = 3.5f;
  t.position_scale = 4.5f;
  t.glance_mode = 2;
  t.sens_yaw = 11.0f;
  t.sens_pitch = 12.0f;
  t.sens_roll = 13.0f;
  t.smoothing = 0.3f;
  t.gamma = 1.7f;
  t.max_yaw = 14.0f;
  t.max_pitch = 15.0f;
  t.max_roll = 16.0f;
  t.pos_x = 0.17f;
  t.pos_y = 0.18f;
  t.pos_z = 0.19f;
  t.pos_gamma = 1.1f;
  t.dz_yaw = 0.2f;
  t.dz_pitch = 0.21f;
  t.dz_roll = 0.22f;
  t.dz_x = 0.23f;
  t.dz_y = 0.24f;
  t.dz_z = 0.25f;
  t.eye_tracking = true;
  t.eye_max_offset = 26.0f;
  t.eye_gain = 2.7f;
  t.eye_dwell = 0.28f;
  t.auto_center = true;
  t.ac_angle = 0.29f;
  t.ac_pos = 0.003f;
  t.ac_dwell = 3.1f;
  return t;
}

std::vector<std::string> row_names(const AppState& s) {
  std::vector<std::string> names;
  for (const PresetEntry& row : s.custom_presets()) {
    EXPECT_TRUE(row.custom);
    names.push_back(row.name.toStdString());
  }
  return names;
}

std::vector<std::string> preset_names(const std::vector<CustomPreset>& presets) {
  std::vector<std::string> names;
  for (const CustomPreset& p : presets) names.push_back(p.name);
  return names;
}

TEST(FactoryPresets, DefaultRowIsTheSettingsDefaultsAndTheMenuListsTheTable) {
  const Saved d = settings_defaults();
  const FactoryPreset& p = kFactoryPresets[0];
  EXPECT_STREQ(p.name, "Default");
  EXPECT_EQ(d.preset_name, "Default");
  for (auto [preset, saved] : std::vector<std::pair<float, float>>{
           {p.sens_yaw, d.sens_yaw}, {p.sens_pitch, d.sens_pitch}, {p.pos_x, d.pos_x}, {p.pos_y, d.pos_y},
           {p.pos_z, d.pos_z}, {p.smoothing, d.smoothing}, {p.gamma, d.gamma}, {p.dead_zone, d.dz_yaw},
           {p.dead_zone, d.dz_pitch}, {p.dead_zone, d.dz_roll}, {p.max_yaw, d.max_yaw}, {p.max_pitch, d.max_pitch},
           {p.transition_speed, d.transition_speed}, {p.angular_scale, d.angular_scale},
           {p.position_scale, d.position_scale}}) {
    EXPECT_EQ(preset, saved);
  }

  HandlerRig rig;
  const QList<PresetEntry> menu = rig.state().factory_presets();
  ASSERT_EQ(menu.size(), static_cast<qsizetype>(kFactoryPresets.size()));
  for (std::size_t i = 0; i < kFactoryPresets.size(); ++i) {
    EXPECT_EQ(menu[static_cast<qsizetype>(i)].name, QString::fromUtf8(kFactoryPresets[i].name));
  }
}

TEST(FactoryPresets, EachSetsItsValuesAndNameAndLeavesTheRest) {
  struct Row {
    const char* name;
    std::array<float, 13> values;  // in the table's order
  };
  const std::vector<Row> table = {
      {"Default", {80, 60, 0.45f, 0.35f, 0.55f, 1.2f, 1.0f, 2.0f, 45, 45, 0.25f, 6, 12}},
      {"Snappy", {65, 65, 0.6f, 0.6f, 0.6f, 0.75f, 0.75f, 1.5f, 45, 45, 0.18f, 12, 15}},
      {"Chill", {30, 30, 0.3f, 0.3f, 0.3f, 1.25f, 1.0f, 2.3f, 45, 45, 0.4f, 6, 8}},
      {"GA", {65, 80, 0.45f, 0.35f, 0.55f, 1.25f, 1.0f, 2.3f, 75, 60, 0.3f, 6, 12}},
      {"Airliner", {75, 90, 0.45f, 0.35f, 0.6f, 1.25f, 1.0f, 2.3f, 90, 120, 0.35f, 8, 15}},
  };
  HandlerRig rig;
  AppState& s = rig.state();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Row& row = table[i];
    SCOPED_TRACE(row.name);
    tuning_to_ui(s, odd_tuning());
    s.set_preset_name(QStringLiteral("User"));

    s.factory_preset_select(static_cast<int>(i));

    Tuning expected = odd_tuning();
    const auto& v = row.values;
    expected.sens_yaw = v[0];
    expected.sens_pitch = v[1];
    expected.pos_x = v[2];
    expected.pos_y = v[3];
    expected.pos_z = v[4];
    expected.smoothing = v[5];
    expected.gamma = v[6];
    expected.dz_yaw = expected.dz_pitch = expected.dz_roll = v[7];
    expected.max_yaw = v[8];
    expected.max_pitch = v[9];
    expected.transition_speed = v[10];
    expected.angular_scale = v[11];
    expected.position_scale = v[12];
    EXPECT_EQ(tuning_from_ui(s), expected);
    EXPECT_EQ(s.preset_name(), QString::fromUtf8(row.name));
    EXPECT_EQ(rig.store().reference_tuning, expected);

    const std::vector<TrackerCommand> sent = rig.commands();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].kind, Kind::Configure);
    EXPECT_EQ(sent[0].config->mapping.sens_yaw, v[0]);
    EXPECT_EQ(sent[0].config->mapping.dz_roll, v[7]);
    const std::vector<Saved> snaps = rig.snapshots();
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].preset_name, row.name);
    EXPECT_EQ(snaps[0].max_pitch, v[9]);

    // Any edit of the tuning afterwards leaves the preset.
    s.set_sens_yaw(v[0] + 1.0f);
    s.settings_changed();
    EXPECT_EQ(s.preset_name(), QStringLiteral("User"));
    (void)rig.commands();
    (void)rig.snapshots();
  }
}

TEST(Presets, IndexesOutsideTheListsChangeNothing) {
  Saved saved;
  saved.custom_presets = {{"Mine", odd_tuning()}, {"Yours", Tuning{}}};
  HandlerRig rig({.settings = saved});
  AppState& s = rig.state();
  s.set_sens_yaw(33.0f);
  s.set_preset_name(QStringLiteral("User"));
  const Saved window = settings_from_ui(s);
  const Tuning reference = rig.store().reference_tuning;
  const auto* rows = s.custom_presets_model();

  for (int i : {-1, 2, 1000}) {
    SCOPED_TRACE(i);
    s.custom_preset_select(i);
    s.custom_preset_overwrite(i);
    s.custom_preset_remove(i);
  }
  for (int i : {-1, 5}) s.factory_preset_select(i);

  EXPECT_EQ(settings_from_ui(s), window);
  EXPECT_EQ(rig.store().custom_presets, saved.custom_presets);
  EXPECT_EQ(rig.store().reference_tuning, reference);
  EXPECT_EQ(s.custom_presets_model(), rows) << "the list is not rebuilt";
  EXPECT_TRUE(rig.commands().empty());
  EXPECT_TRUE(rig.snapshots().empty());
}

TEST(CustomPresets, NewNamesTakeTheFirstFreeNumber) {
  auto presets = [](std::vector<std::string> names) {
    std::vector<CustomPreset> list;
    for (std::string& n : names) list.push_back({std::move(n), Tuning{}});
    return list;
  };
  EXPECT_EQ(custom_preset_new_name({}), "Custom 1");
  EXPECT_EQ(custom_preset_new_name(presets({"Custom 1", "Custom 3"})), "Custom 2");
  EXPECT_EQ(custom_preset_new_name(presets({"Custom 2", "Custom 1"})), "Custom 3");
  EXPECT_EQ(custom_preset_new_name(presets({"custom 1", "Custom 1 ", "Custom 01"})), "Custom 1");
}

TEST(CustomPresets, CreateRemoveAndTheNameShown) {
  Saved saved;
  saved.custom_presets = {{"Loaded", odd_tuning()}};
  HandlerRig rig({.settings = saved});
  AppState& s = rig.state();
  SettingsStore& store = rig.store();
  EXPECT_THAT(row_names(s), testing::ElementsAre("Loaded")) << "filled at start";

  for (float yaw : {21.0f, 22.0f, 23.0f}) {
    s.set_sens_yaw(yaw);
    s.preset_create();
  }
  EXPECT_THAT(row_names(s), testing::ElementsAre("Loaded", "Custom 1", "Custom 2", "Custom 3"));
  EXPECT_EQ(s.preset_name(), QStringLiteral("Custom 3"));
  EXPECT_EQ(store.custom_presets[2].tuning.sens_yaw, 22.0f);
  EXPECT_EQ(store.reference_tuning, tuning_from_ui(s));
  EXPECT_TRUE(rig.commands().empty()) << "the tuning in use did not change";
  std::vector<Saved> snaps = rig.snapshots();
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(preset_names(snaps.back().custom_presets),
            (std::vector<std::string>{"Loaded", "Custom 1", "Custom 2", "Custom 3"}));
  EXPECT_EQ(snaps.back().preset_name, "Custom 3");

  // Removing one that is not shown keeps the name; the gap is filled next.
  s.custom_preset_remove(2);
  EXPECT_THAT(row_names(s), testing::ElementsAre("Loaded", "Custom 1", "Custom 3"));
  EXPECT_EQ(s.preset_name(), QStringLiteral("Custom 3"));
  s.set_sens_yaw(24.0f);
  s.preset_create();
  EXPECT_THAT(row_names(s), testing::ElementsAre("Loaded", "Custom 1", "Custom 3", "Custom 2"));
  EXPECT_EQ(s.preset_name(), QStringLiteral("Custom 2"));

  // Removing the one shown gives "User" and keeps the reference.
  const Tuning reference = store.reference_tuning;
  s.custom_preset_remove(3);
  EXPECT_EQ(s.preset_name(), QStringLiteral("User"));
  EXPECT_EQ(store.reference_tuning, reference);
  EXPECT_THAT(row_names(s), testing::ElementsAre("Loaded", "Custom 1", "Custom 3"));
  snaps = rig.snapshots();
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps.back().preset_name, "User");
  EXPECT_EQ(preset_names(snaps.back().custom_presets), (std::vector<std::string>{"Loaded", "Custom 1", "Custom 3"}));
}

TEST(CustomPresets, SelectWritesEveryValueAndOverwriteTakesTheTuningInUse) {
  Saved saved;
  saved.custom_presets = {{"Mine", odd_tuning()}, {"Same", Tuning{}}};
  HandlerRig rig({.settings = saved});
  AppState& s = rig.state();
  SettingsStore& store = rig.store();

  s.custom_preset_select(0);
  EXPECT_EQ(tuning_from_ui(s), odd_tuning());
  EXPECT_EQ(s.preset_name(), QStringLiteral("Mine"));
  EXPECT_EQ(store.reference_tuning, odd_tuning());
  EXPECT_EQ(rig.command_kinds(), std::vector<Kind>{Kind::Configure});
  EXPECT_EQ(rig.snapshots().size(), 1u);

  // A preset equal to what is in use is still applied, sent and saved.
  tuning_to_ui(s, Tuning{});
  s.custom_preset_select(1);
  EXPECT_EQ(s.preset_name(), QStringLiteral("Same"));
  EXPECT_EQ(rig.command_kinds(), std::vector<Kind>{Kind::Configure});
  EXPECT_EQ(rig.snapshots().size(), 1u);

  // Overwrite while "User" is shown: the name comes back and stays.
  s.set_gamma(2.5f);
  s.settings_changed();
  ASSERT_EQ(s.preset_name(), QStringLiteral("User"));
  (void)rig.commands();
  (void)rig.snapshots();
  const auto* rows = s.custom_presets_model();
  s.custom_preset_overwrite(0);
  EXPECT_EQ(s.preset_name(), QStringLiteral("Mine"));
  EXPECT_EQ(store.custom_presets[0].tuning, tuning_from_ui(s));
  EXPECT_EQ(store.custom_presets[0].tuning.gamma, 2.5f);
  EXPECT_EQ(store.reference_tuning, tuning_from_ui(s));
  EXPECT_TRUE(rig.commands().empty()) << "the tuning in use did not change";
  EXPECT_EQ(s.custom_presets_model(), rows) << "nor did the names";
  const std::vector<Saved> snaps = rig.snapshots();
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].custom_presets[0].tuning.gamma, 2.5f);
  s.settings_changed();
  EXPECT_EQ(s.preset_name(), QStringLiteral("Mine"));
}

}  // namespace
}  // namespace talvor
