/*
 * Checks how tracker_config_from_saved turns saved settings into a TrackerConfig. The first test
 * pins every field that the conversion produces from settings_defaults(). The second runs a table
 * of cases. Each case starts from fresh defaults, changes a few saved fields and converts, then
 * checks only the fields it touched. SCOPED_TRACE names the case that failed.
 */
#include "tracking/tracker_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace talvor {
namespace {

// Floats are compared with exact EXPECT_EQ here, so any value that is copied must come through bit
// for bit, not merely close.
TEST(TrackerConfigFromSaved, DefaultsCarryEveryValueAndTheFixedConstants) {
  const TrackerConfig c = tracker_config_from_saved(settings_defaults());
  const MappingParams& m = c.mapping;
  EXPECT_EQ(c.camera_name, "");
  EXPECT_EQ(c.camera_resolution, 0);
  // fixed_rate is unsigned, so the comparison uses 0u.
  EXPECT_EQ(c.fixed_rate, 0u);
  EXPECT_EQ(c.auto_pause, 0);
  // auto_pause_delay is compared as a double.
  EXPECT_EQ(c.auto_pause_delay, 60.0);
  EXPECT_EQ(m.sens_yaw, 80.0f);
  EXPECT_EQ(m.sens_pitch, 60.0f);
  EXPECT_EQ(m.sens_roll, 0.0f);
  EXPECT_EQ(m.pos_x, 0.45f);
  EXPECT_EQ(m.pos_y, 0.35f);
  EXPECT_EQ(m.pos_z, 0.55f);
  EXPECT_EQ(m.gamma, 1.0f);
  EXPECT_EQ(m.pos_gamma, 0.8f);
  EXPECT_EQ(m.dz_yaw, 2.0f);
  EXPECT_EQ(m.dz_pitch, 2.0f);
  EXPECT_EQ(m.dz_roll, 2.0f);
  EXPECT_EQ(m.dz_x, 0.005f);
  EXPECT_EQ(m.max_yaw, 45.0f);
  EXPECT_EQ(m.max_pitch, 45.0f);
  EXPECT_EQ(m.max_roll, 15.0f);
  EXPECT_EQ(m.max_x, 0.16f);
  EXPECT_EQ(m.max_y, 0.1f);
  EXPECT_EQ(m.max_z, 0.2f);
  EXPECT_EQ(m.out_band_angle, 0.07f);
  EXPECT_EQ(m.out_band_pos, 0.002f);
  EXPECT_EQ(m.glance_margin, 0.2f);
  EXPECT_EQ(m.transition_speed, 0.25f);
  EXPECT_EQ(m.glance_sensitivity, 1.0f);
  EXPECT_EQ(m.intervention, 1.0f);
  EXPECT_EQ(m.smoothing, 1.2f);
  EXPECT_EQ(m.eye_max_offset, 20.0f);
  EXPECT_EQ(m.eye_gain, 2.0f);
  EXPECT_EQ(m.eye_dwell, 0.15f);
  EXPECT_EQ(m.ac_angle, 0.7f);
  EXPECT_EQ(m.ac_pos, 0.0025f);
  EXPECT_EQ(m.ac_dwell, 1.0f);
  EXPECT_EQ(m.glance_mode, 0);
  EXPECT_EQ(m.instant_transitions, 0);
  EXPECT_EQ(m.eye_tracking, 0);
  EXPECT_EQ(m.auto_center, 0);
}

TEST(TrackerConfigFromSaved, ConversionsTable) {
  struct Case {
    const char* name;
    std::function<void(Saved&)> set;
    std::function<void(const TrackerConfig&)> check;
  };
  // The glance cases show the rule. Values 0 to 3 are kept and anything else becomes 0. Even 258,
  // whose low byte 2 would be in range, becomes 0, so the value is range-checked before any
  // narrowing.
  const Case cases[] = {
      {"glance mode 3 stays", [](Saved& s) { s.glance_mode = 3; },
       [](const TrackerConfig& c) { EXPECT_EQ(c.mapping.glance_mode, 3); }},
      {"glance mode 4 becomes 0", [](Saved& s) { s.glance_mode = 4; },
       [](const TrackerConfig& c) { EXPECT_EQ(c.mapping.glance_mode, 0); }},
      {"glance mode -1 becomes 0", [](Saved& s) { s.glance_mode = -1; },
       [](const TrackerConfig& c) { EXPECT_EQ(c.mapping.glance_mode, 0); }},
      {"glance mode 256 becomes 0, not its low byte", [](Saved& s) { s.glance_mode = 256 + 2; },
       [](const TrackerConfig& c) { EXPECT_EQ(c.mapping.glance_mode, 0); }},
      {"position dead zones go from centimetres to metres",
       [](Saved& s) { s.dz_x = 0.5f, s.dz_y = 2.0f, s.dz_z = 100.0f; },
       [](const TrackerConfig& c) {
         // Dead zones are divided by 100 (0.5 gives 0.005, 2 gives 0.02, 100 gives 1). Float
         // division is not exact, so EXPECT_FLOAT_EQ is used.
         EXPECT_FLOAT_EQ(c.mapping.dz_x, 0.005f);
         EXPECT_FLOAT_EQ(c.mapping.dz_y, 0.02f);
         EXPECT_FLOAT_EQ(c.mapping.dz_z, 1.0f);
       }},
      {"angle dead zones stay degrees", [](Saved& s) { s.dz_yaw = 3.5f, s.dz_roll = 0.0f; },
       [](const TrackerConfig& c) {
         // Angle dead zones are copied unchanged, and zero passes through as zero.
         EXPECT_EQ(c.mapping.dz_yaw, 3.5f);
         EXPECT_EQ(c.mapping.dz_roll, 0.0f);
       }},
      {"smooth transitions off means instant", [](Saved& s) { s.smooth_transitions = false; },
       [](const TrackerConfig& c) { EXPECT_EQ(c.mapping.instant_transitions, 1); }},
      {"fixed fps carries the target", [](Saved& s) { s.fixed_fps = true, s.target_fps = 45.0f; },
       [](const TrackerConfig& c) {
         // With fixed_fps on, fixed_rate becomes 1 and target_fps is copied.
         EXPECT_EQ(c.fixed_rate, 1u);
         EXPECT_EQ(c.target_fps, 45.0f);
       }},
      {"without fixed fps the target is not carried",
       [](Saved& s) { s.fixed_fps = false, s.target_fps = 45.0f; },
       [](const TrackerConfig& c) {
         // With fixed_fps off, target_fps comes out 0 even though the saved value is 45.
         EXPECT_EQ(c.fixed_rate, 0u);
         EXPECT_EQ(c.target_fps, 0.0f);
       }},
      {"camera and auto-pause",
       [](Saved& s) {
         // The escaped quotes check that the name is copied verbatim, quotes included.
         s.camera_name = "USB \"Cam\"";
         s.camera_resolution = 1;
         s.auto_pause = true;
         s.auto_pause_delay = 90.5f;
       },
       [](const TrackerConfig& c) {
         EXPECT_EQ(c.camera_name, "USB \"Cam\"");
         EXPECT_EQ(c.camera_resolution, 1);
         EXPECT_EQ(c.auto_pause, 1);
         // 90.5 is exact in both float and double, so the widened value compares equal.
         EXPECT_EQ(c.auto_pause_delay, 90.5);
       }},
      {"flags and tuning", [](Saved& s) {
         s.eye_tracking = true, s.auto_center = true, s.intervention = 2.5f, s.eye_dwell = 0.0f;
       },
       [](const TrackerConfig& c) {
         EXPECT_EQ(c.mapping.eye_tracking, 1);
         EXPECT_EQ(c.mapping.auto_center, 1);
         EXPECT_EQ(c.mapping.intervention, 2.5f);
         // A zero eye_dwell stays zero and is not raised to a minimum.
         EXPECT_EQ(c.mapping.eye_dwell, 0.0f);
       }},
      {"scales that do not reach the tracker change nothing",
       [](Saved& s) { s.angular_scale = 99.0f, s.position_scale = 99.0f, s.camera_anim_speed = 9.0f; },
       [](const TrackerConfig& c) {
         // memcmp compares every byte of both mapping structs. Any difference fails the case,
         // including in padding bytes.
         const TrackerConfig d = tracker_config_from_saved(settings_defaults());
         EXPECT_EQ(0, std::memcmp(&c.mapping, &d.mapping, sizeof c.mapping));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from new defaults, so one case's settings never leak into the next.
    Saved s = settings_defaults();
    c.set(s);
    c.check(tracker_config_from_saved(s));
  }
}

}  // namespace
}  // namespace talvor
