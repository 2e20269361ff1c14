#include "tracking/mapping.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tracking/quat.h"
#include "tracking/simulated.h"

namespace talvor {
namespace {

constexpr float kPi = 3.14159265f;

// Angles linear, no dead zones, wide limits: what goes in comes out scaled.
MappingParams linear_params() {
  MappingParams p;
  p.gamma = 1.0f;
  p.pos_gamma = 1.0f;
  p.intervention = 1.0f;
  p.sens_roll = 10.0f;
  p.dz_yaw = p.dz_pitch = p.dz_roll = 0.0f;
  p.dz_x = p.dz_y = p.dz_z = 0.0f;
  p.max_yaw = p.max_pitch = p.max_roll = 180.0f;
  p.max_x = p.max_y = p.max_z = 10.0f;
  return p;
}

Quat yaw_rad(float a) { return quat_axis_angle(0, 1, 0, a); }
Quat pitch_rad(float a) { return quat_axis_angle(1, 0, 0, a); }
Quat roll_rad(float a) { return quat_axis_angle(0, 0, 1, a); }

RelativeSample sample_at(double t, Quat rotation, Vec3 translation = {}) {
  RelativeSample s;
  s.time = t;
  s.rotation = rotation;
  s.translation = translation;
  return s;
}

// One sample on a freshly reset state: the first sample passes unfiltered.
struct FirstSampleCase {
  const char* name;
  void (*tune)(MappingParams&);
  Quat rotation;
  Vec3 translation;
  bool glance;
  int valid;
  float yaw, pitch, roll, x, y, z;
};

TEST(MapPose, FirstSampleStages) {
  const FirstSampleCase cases[] = {
      {"0.1 rad of yaw at 80 gives 8 degrees", [](MappingParams&) {}, yaw_rad(0.1f), {}, false,
       1, 8.0f, 0, 0, 0, 0, 0},
      {"a 2 degree dead zone takes 2 off", [](MappingParams& p) { p.dz_yaw = 2.0f; },
       yaw_rad(0.1f), {}, false, 1, 6.0f, 0, 0, 0, 0, 0},
      {"1.5 degrees inside a 2 degree dead zone is unchanged, so invalid",
       [](MappingParams& p) { p.dz_yaw = 2.0f; }, yaw_rad(1.5f / 80.0f), {}, false, 0, 0, 0, 0, 0,
       0, 0},
      {"3 degrees with a 2 degree dead zone gives 1", [](MappingParams& p) { p.dz_yaw = 2.0f; },
       yaw_rad(3.0f / 80.0f), {}, false, 1, 1.0f, 0, 0, 0, 0, 0},
      {"intervention 4 with gamma 1: exponent 0.5 and four times the sensitivity",
       [](MappingParams& p) { p.intervention = 4.0f; }, yaw_rad(0.1f), {}, false, 1,
       std::sqrt(0.1f) * 320.0f, 0, 0, 0, 0, 0},
      {"intervention 0.05 acts as 1", [](MappingParams& p) { p.intervention = 0.05f; },
       yaw_rad(0.1f), {}, false, 1, 8.0f, 0, 0, 0, 0, 0},
      {"gamma 2 squares the angle", [](MappingParams& p) { p.gamma = 2.0f; }, yaw_rad(0.5f), {},
       false, 1, 0.25f * 80.0f, 0, 0, 0, 0, 0},
      {"head pitch up turns the view pitch the other way", [](MappingParams&) {},
       pitch_rad(0.1f), {}, false, 1, 0, -6.0f, 0, 0, 0, 0},
      {"roll is negated too", [](MappingParams&) {}, roll_rad(0.1f), {}, false, 1, 0, 0, -1.0f,
       0, 0, 0},
      {"positions scale and z is negated", [](MappingParams&) {}, Quat{}, {0.1f, 0.1f, 0.1f},
       false, 1, 0, 0, 0, 0.045f, 0.035f, -0.055f},
      {"position gamma bends the positions", [](MappingParams& p) { p.pos_gamma = 2.0f; }, Quat{},
       {0.2f, 0, 0}, false, 1, 0, 0, 0, 0.09f * 0.09f, 0, 0},
      {"default position limits", [](MappingParams& p) { p.max_x = 0.16f, p.max_y = 0.1f, p.max_z = 0.2f; },
       Quat{}, {1.0f, 1.0f, -1.0f}, false, 1, 0, 0, 0, 0.16f, 0.1f, 0.2f},
      {"angle limits", [](MappingParams& p) { p.max_yaw = 45.0f; }, yaw_rad(1.0f), {}, false, 1,
       45.0f, 0, 0, 0, 0, 0},
      {"a negative limit acts as its magnitude", [](MappingParams& p) { p.max_yaw = -45.0f; },
       yaw_rad(-1.0f), {}, false, 1, -45.0f, 0, 0, 0, 0, 0},
      {"centre snap below 0.12 of the largest dead zone",
       [](MappingParams& p) { p.dz_roll = 10.0f; }, yaw_rad(1.1f / 80.0f), {}, false, 1, 0, 0, 0,
       0, 0, 0},
      {"small positions snap to 0", [](MappingParams&) {}, yaw_rad(0.1f), {0.001f, 0, 0.002f},
       false, 1, 8.0f, 0, 0, 0, 0, 0},
      {"glance output has roll and positions 0", [](MappingParams&) {},
       quat_multiply(roll_rad(0.2f), yaw_rad(0.01f)), {0.1f, 0.1f, 0.1f}, true, 1, 0, 0, 0, 0,
       0, 0},
      {"glance mode 9 is read as mode 0", [](MappingParams& p) { p.glance_mode = 9; },
       pitch_rad(-0.1f), {}, true, 1, 0, 0, 0, 0, 0, 0},
  };
  for (const FirstSampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    MappingParams p = linear_params();
    c.tune(p);
    MappingState state;
    const MappedPose out = map_pose(state, sample_at(1.0, c.rotation, c.translation), p, c.glance);
    ASSERT_EQ(out.valid, c.valid);
    if (!c.valid) continue;
    EXPECT_NEAR(out.yaw, c.yaw, 1e-4f);
    EXPECT_NEAR(out.pitch, c.pitch, 1e-4f);
    EXPECT_NEAR(out.roll, c.roll, 1e-4f);
    EXPECT_NEAR(out.x, c.x, 1e-6f);
    EXPECT_NEAR(out.y, c.y, 1e-6f);
    EXPECT_NEAR(out.z, c.z, 1e-6f);
  }
}

TEST(MapPose, DeadZoneFollowsTheReference) {
  MappingParams p = linear_params();
  p.dz_yaw = 2.0f;
  MappingState state;
  state.deadzone_reference[0] = 10.0f;
  // 11 degrees is within 2 of the reference: held at it, and with the rest
  // at their references too that is "unchanged".
  MappedPose out = map_pose(state, sample_at(1.0, yaw_rad(11.0f / 80.0f)), p, false);
  EXPECT_EQ(out.valid, 0);
  mapping_reset_filters(state);
  out = map_pose(state, sample_at(2.0, yaw_rad(5.0f / 80.0f)), p, false);
  ASSERT_EQ(out.valid, 1);
  EXPECT_NEAR(out.yaw, 7.0f, 1e-4f);  // 10 + (5 - 10) + 2
}

TEST(MapPose, SameSampleTwiceIsInvalidTheSecondTime) {
  const MappingParams p = linear_params();
  MappingState state;
  const RelativeSample first = sample_at(0.0, yaw_rad(0.2f), {0.05f, 0.0f, 0.0f});
  const MappedPose a = map_pose(state, first, p, false);
  ASSERT_EQ(a.valid, 1);
  // As the tracker does after sending it.
  const float sent[6] = {a.yaw, a.pitch, a.roll, a.x, a.y, a.z};
  std::copy(std::begin(sent), std::end(sent), state.deadzone_reference);
  RelativeSample again = first;
  again.time = 0.016;
  EXPECT_EQ(map_pose(state, again, p, false).valid, 0);
}

TEST(MapPose, ZeroSuppressionLastsUntilANonZeroResult) {
  const MappingParams p = linear_params();
  MappingState state;
  state.suppress_zero = true;
  state.deadzone_reference[0] = 3.0f;  // so that all-zero is not also "unchanged"
  EXPECT_EQ(map_pose(state, sample_at(0.0, Quat{}), p, false).valid, 0);
  EXPECT_TRUE(state.suppress_zero);
  mapping_reset_filters(state);
  EXPECT_EQ(map_pose(state, sample_at(1.0, yaw_rad(0.1f)), p, false).valid, 1);
  EXPECT_FALSE(state.suppress_zero);
  mapping_reset_filters(state);
  EXPECT_EQ(map_pose(state, sample_at(2.0, Quat{}), p, false).valid, 1);
}

TEST(OneEuro, FirstValuePassesThenFiltersTowardsTheInput) {
  OneEuroSlot slot;
  slot.min_cutoff = 1.0f;
  slot.beta = 0.0f;
  EXPECT_EQ(one_euro_step(slot, 5.0f, 1.0), 5.0f);
  // Step to 6 after 0.1 s: a = r / (r + 1) with r = 2 pi * 1 * 0.1.
  const float r = 6.2831855f * 0.1f;
  EXPECT_NEAR(one_euro_step(slot, 6.0f, 1.1), 5.0f + r / (r + 1.0f), 1e-5f);
  // A repeated time uses the smallest step 1/240 s, never a division by zero.
  const float v = one_euro_step(slot, 7.0f, 1.1);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_GT(v, 5.0f);
}

TEST(MapPose, HoldFreezesAfterStillnessAndReleasesOnATurn) {
  const MappingParams p = linear_params();
  MappingState state;
  // Still at the reference: sample 0 starts, 1 arms the enter timer at 0.016;
  // holding needs 5 still samples and 0.3 s, so it begins at t = 0.32 (k = 20).
  int held_from = -1;
  for (int k = 0; k <= 25; ++k) {
    const MappedPose out = map_pose(state, sample_at(k * 0.016, Quat{}), p, false);
    if (state.holding && held_from < 0) {
      held_from = k;
      EXPECT_EQ(out.valid, 0);
    }
  }
  ASSERT_EQ(held_from, 20);
  // Turning at 1 rad/s (above 0.55): released after 0.12 s of movement.
  int released_at = -1;
  const int start = 26;
  for (int k = start; k < start + 20 && released_at < 0; ++k) {
    const float angle = 1.0f * static_cast<float>(k - start + 1) * 0.016f;
    const MappedPose out = map_pose(state, sample_at(k * 0.016, yaw_rad(angle)), p, false);
    if (!state.holding) {
      released_at = k - start;
      EXPECT_EQ(out.valid, 1);
    } else {
      EXPECT_EQ(out.valid, 0);
    }
  }
  EXPECT_EQ(released_at, 8);  // 8 × 16 ms = 128 ms ≥ 120 ms; 7 × 16 ms is not
}

// A head turned away from the centre and held there: the hold must freeze the
// view where it is, not let go of it again and again.
TEST(MapPose, AHeadHeldAwayFromTheCentreKeepsTheViewStill) {
  struct Case {
    const char* name;
    Vec3 axis;
    float angle;
    Vec3 position;
    bool holds;
  };
  // Sideways, the position filter's lag keeps the head from counting as
  // still; the view must stay put all the same.
  const Case cases[] = {
      {"yaw 0.2 rad", {0, 1, 0}, 0.2f, {}, true},
      {"pitch -0.15 rad", {1, 0, 0}, -0.15f, {}, true},
      {"yaw and roll", {0, 0.8f, 0.6f}, 0.25f, {}, true},
      {"yaw and 5 cm sideways", {0, 1, 0}, 0.3f, {0.05f, 0.0f, 0.0f}, false},
  };
  const MappingParams p = linear_params();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MappingState state;
    const double step = 1.0 / 60.0;
    MappedPose last;
    bool held = false;
    float low = 1e9f, high = -1e9f;
    for (int k = 0; k < 300; ++k) {
      const double t = k * step;
      // Half a second to get there, then five seconds still.
      const float f = static_cast<float>(std::min(t / 0.5, 1.0));
      const Quat q = quat_axis_angle(c.axis.x, c.axis.y, c.axis.z, c.angle * f);
      const Vec3 v{c.position.x * f, c.position.y * f, c.position.z * f};
      const MappedPose out = map_pose(state, sample_at(t, q, v), p, false);
      if (out.valid) last = out;
      held = held || state.holding;
      // Once the filters have settled, whatever is sent stays where the head is.
      if (t >= 1.5 && out.valid) {
        const float size = std::fabs(last.yaw) + std::fabs(last.pitch) + std::fabs(last.roll) +
                           std::fabs(last.x) * 100.0f;
        low = std::min(low, size);
        high = std::max(high, size);
      }
    }
    if (low <= high) {
      EXPECT_LT(high - low, 0.05f) << "the view moved while the head was still";
    }
    if (c.holds) {
      EXPECT_TRUE(held);
      EXPECT_TRUE(state.holding) << "the hold let go of a still head";
    }
    // Turning on at 1 rad/s lets go, and the view goes on from where it was.
    const float from = std::fabs(last.yaw) + std::fabs(last.pitch) + std::fabs(last.roll);
    float previous = from;
    for (int k = 300; k < 330; ++k) {
      const double t = k * step;
      const float angle = c.angle + std::copysign(static_cast<float>(t - 5.0 + step), c.angle);
      const Quat q = quat_axis_angle(c.axis.x, c.axis.y, c.axis.z, angle);
      const MappedPose out = map_pose(state, sample_at(t, q, c.position), p, false);
      if (!out.valid) continue;
      const float size = std::fabs(out.yaw) + std::fabs(out.pitch) + std::fabs(out.roll);
      EXPECT_GE(size, previous - 0.01f) << "the view fell back at t = " << t;
      previous = size;
    }
    EXPECT_FALSE(state.holding);
    EXPECT_GT(previous, from + 1.0f);
  }
}

TEST(MapPose, SlowDriftDoesNotEnterHold) {
  const MappingParams p = linear_params();
  MappingState state;
  for (int k = 0; k < 60; ++k) {
    // 0.2 rad/s: above the still threshold of 0.08 rad/s.
    (void)map_pose(state, sample_at(k * 0.016, yaw_rad(0.2f * k * 0.016f)), p, false);
    EXPECT_FALSE(state.holding) << k;
  }
}

RelativeSample eye_sample(double t, float look_out_left, float blink = 0.0f) {
  RelativeSample s = sample_at(t, yaw_rad(0.1f + static_cast<float>(t)));  // keep moving
  s.eyes_fresh = 1;
  s.eyes.eye_look_out_left = look_out_left;
  s.eyes.eye_look_in_right = look_out_left;
  s.eyes.eye_blink_left = blink;
  return s;
}

TEST(MapPose, EyeBaselineRampAndBlink) {
  MappingParams p = linear_params();
  p.eye_tracking = 1;
  MappingState state;
  double t = 0.0;
  // The first 20 fresh samples build the baseline and give offset 0, whatever the gaze.
  for (int k = 0; k < 20; ++k, t += 0.016) {
    (void)map_pose(state, eye_sample(t, 0.05f * (k % 3)), p, false);
    EXPECT_EQ(state.eye_offset[0], 0.0f) << k;
    EXPECT_EQ(state.eye_offset[1], 0.0f) << k;
  }
  EXPECT_EQ(state.eye_baseline_count, 20u);
  // Looking sideways grows the offset as the dwell ramps in.
  float last = 0.0f;
  for (int k = 0; k < 30; ++k, t += 0.016) {
    (void)map_pose(state, eye_sample(t, 0.5f), p, false);
    EXPECT_GE(state.eye_offset[0], last);
    last = state.eye_offset[0];
  }
  EXPECT_GT(last, 5.0f);
  EXPECT_LE(last, p.eye_max_offset);
  // A blink keeps the offset and restarts the ramp: the next sample pulls it down.
  (void)map_pose(state, eye_sample(t, 0.5f, 0.9f), p, false);
  EXPECT_EQ(state.eye_offset[0], last);
  EXPECT_EQ(state.eye_since, t);
  t += 0.016;
  (void)map_pose(state, eye_sample(t, 0.5f), p, false);
  EXPECT_LT(state.eye_offset[0], last);
}

TEST(MapPose, ZeroOrNegativeEyeDwellRampsAtOnce) {
  for (const float dwell : {0.0f, -1.0f}) {
    MappingParams p = linear_params();
    p.eye_tracking = 1;
    p.eye_dwell = dwell;
    p.smoothing = 0.0f;  // k = 1: the offset is the ramped value itself
    MappingState state;
    double t = 0.0;
    for (int k = 0; k < 25; ++k, t += 0.016) {
      const MappedPose out = map_pose(state, eye_sample(t, 0.0f), p, false);
      ASSERT_TRUE(out.valid == 0 || std::isfinite(out.yaw));
      ASSERT_TRUE(std::isfinite(state.eye_offset[0])) << dwell;
    }
    const MappedPose out = map_pose(state, eye_sample(t, 0.5f), p, false);
    ASSERT_EQ(out.valid, 1);
    EXPECT_GT(state.eye_offset[0], 0.0f) << "a look sideways shows at once";
  }
}

TEST(MapPose, GlanceModeZeroEntersAfterDwellAndReturnsInsideTheBand) {
  MappingParams p = linear_params();
  p.max_yaw = 45.0f;
  p.max_pitch = 45.0f;
  p.dz_yaw = 2.0f;
  p.dz_pitch = 2.0f;
  p.glance_sensitivity = 1.0f;
  p.transition_speed = 0.25f;
  p.glance_mode = 0;
  // The same samples through a second state without glance show the clamped yaw N.
  MappingState glance;
  MappingState plain;
  // 22 degrees of head yaw: 20 after the dead zone, above Y0 = 18.
  const Quat right = yaw_rad(22.0f / 80.0f);
  int entered_at = -1;
  for (int k = 0; k <= 15; ++k) {
    const RelativeSample s = sample_at(k * 0.016, right);
    const MappedPose n = map_pose(plain, s, p, false);
    const MappedPose g = map_pose(glance, s, p, true);
    ASSERT_EQ(g.valid, 1);
    ASSERT_NEAR(n.yaw, 20.0f, 1e-3f);
    EXPECT_EQ(g.roll, 0.0f);
    if (g.yaw != 0.0f && entered_at < 0) entered_at = k;
  }
  // The dwell is clamp(0.65 × 0.25, 0.08, 0.2) = 0.1625 s from the candidate at t = 0.
  EXPECT_EQ(entered_at, 11);
  EXPECT_FLOAT_EQ(glance.glance_target[0], 22.5f);
  EXPECT_EQ(glance.glance_target[1], 0.0f);

  // Head back towards 5 degrees (3 after the dead zone): the view returns to 0
  // on the first sample whose N is at most max(4, 0.65 × 18) = 11.7.
  const Quat back = yaw_rad(5.0f / 80.0f);
  bool returned = false;
  for (int k = 16; k < 200 && !returned; ++k) {
    const RelativeSample s = sample_at(k * 0.016, back);
    const MappedPose n = map_pose(plain, s, p, false);
    const MappedPose g = map_pose(glance, s, p, true);
    if (!n.valid) continue;
    ASSERT_EQ(g.valid, 1);
    if (n.yaw <= 11.7f) {
      EXPECT_EQ(g.yaw, 0.0f) << "N " << n.yaw;
      returned = true;
    } else {
      EXPECT_EQ(g.yaw, 22.5f) << "N " << n.yaw;
    }
  }
  EXPECT_TRUE(returned);
}

TEST(MapPose, GlanceZonesPerMode) {
  // Yaw and pitch of the head (degrees after sensitivity 1) -> target after the dwell.
  struct Case {
    std::uint8_t mode;
    float yaw, pitch;
    float want_yaw, want_pitch;
  };
  const Case cases[] = {
      {0, -20.0f, 0.0f, -22.5f, 0.0f},  // Standard: left half
      {0, 40.0f, 30.0f, 22.5f, 0.0f},   // Standard ignores the pitch
      {1, 20.0f, 0.0f, 22.5f, 0.0f},    // Lateral: half
      {1, 40.0f, 0.0f, 45.0f, 0.0f},    // Lateral: beyond Y1 = 38.25 goes full
      {1, -40.0f, 0.0f, -45.0f, 0.0f},
      {2, 0.0f, 20.0f, 0.0f, 22.5f},    // Grid (9): up
      {2, 20.0f, -20.0f, 22.5f, -22.5f},
      {3, 40.0f, 0.0f, 45.0f, 0.0f},    // Grid (11): full side at the pitch centre
      {3, 20.0f, 20.0f, 22.5f, 22.5f},  // Grid (11): diagonal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " yaw " << c.yaw << " pitch "
                                    << c.pitch);
    MappingParams p = linear_params();
    p.sens_yaw = p.sens_pitch = 57.29578f;  // degrees in = degrees out
    p.max_yaw = p.max_pitch = 45.0f;
    p.dz_yaw = p.dz_pitch = 2.0f;
    p.glance_mode = c.mode;
    MappingState state;
    // Yaw about y, then pitch about x; head pitch up gives negative view pitch.
    const Quat q = quat_multiply(yaw_rad((c.yaw + (c.yaw > 0 ? 2 : c.yaw < 0 ? -2 : 0)) / 57.29578f),
                                 pitch_rad(-(c.pitch + (c.pitch > 0 ? 2 : c.pitch < 0 ? -2 : 0)) / 57.29578f));
    MappedPose out;
    for (int k = 0; k <= 15; ++k) out = map_pose(state, sample_at(k * 0.016, q), p, true);
    ASSERT_EQ(out.valid, 1);
    EXPECT_FLOAT_EQ(out.yaw, c.want_yaw);
    EXPECT_FLOAT_EQ(out.pitch, c.want_pitch);
  }
}

TEST(MapPose, ResetsInstallTheirSlotSettings) {
  MappingState state;
  const MappingParams p = linear_params();
  for (int k = 0; k < 5; ++k) (void)map_pose(state, sample_at(k * 0.016, yaw_rad(0.1f * k)), p, true);
  state.glance_target[0] = 22.5f;
  state.glance_candidate.armed = true;
  state.eye_baseline_count = 7;
  mapping_reset_filters(state);
  EXPECT_FALSE(state.started);
  EXPECT_EQ(state.filter_rx.started, 0u);
  EXPECT_EQ(state.filter_x.min_cutoff, 1.6f);
  EXPECT_EQ(state.filter_x.beta, 0.01f);
  EXPECT_EQ(state.filter_x.derivative_cutoff, 1.0f);
  EXPECT_EQ(state.eye_filter_y.min_cutoff, 0.8f);
  EXPECT_EQ(state.eye_filter_y.beta, 0.02f);
  EXPECT_EQ(state.eye_baseline_count, 0u);
  EXPECT_EQ(state.glance_target[0], 22.5f) << "glance is cleared on its own";
  mapping_clear_glance(state);
  EXPECT_EQ(state.glance_target[0], 0.0f);
  EXPECT_FALSE(state.glance_candidate.armed);
}

// Any finite f32, biased towards the awkward ones.
float any_finite(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  switch (pick(rng)) {
    case 0:
      return 0.0f;
    case 1:
      return -0.0f;
    case 2: {
      std::uint32_t bits;
      do {
        bits = static_cast<std::uint32_t>(rng());
      } while (!std::isfinite(std::bit_cast<float>(bits)));
      return std::bit_cast<float>(bits);
    }
    case 3:
      return unit(rng) * 3.4e38f;
    case 4:
      return unit(rng) * 1e-30f;
    case 5:
      return unit(rng) * 1000.0f;
    default:
      return unit(rng) * 5.0f;
  }
}

static_assert(offsetof(MappingParams, ac_dwell) == 32 * sizeof(float), "33 words first");
static_assert(sizeof(EyeValues) == 10 * sizeof(float));

TEST(MapPose, RandomParametersGiveOnlyFiniteResults) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> eye(0.0f, 1.0f);
  std::uniform_int_distribution<int> coin(0, 1);
  int valid = 0;
  for (int set = 0; set < 10000; ++set) {
    MappingParams p;
    float words[33];
    for (float& w : words) w = any_finite(rng);
    std::memcpy(static_cast<void*>(&p), words, sizeof words);
    p.glance_mode = static_cast<std::uint8_t>(rng());
    p.eye_tracking = static_cast<std::uint8_t>(coin(rng));
    MappingState state;
    state.suppress_zero = coin(rng);
    double t = 0.0;
    for (int k = 0; k < 12; ++k) {
      RelativeSample s;
      t += coin(rng) ? 0.016 : 0.0;  // repeated times too
      s.time = t;
      Quat q{unit(rng), unit(rng), unit(rng), unit(rng)};
      const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      if (k % 4 != 3 && n > 1e-3f) q = Quat{q.x / n, q.y / n, q.z / n, q.w / n};
      s.rotation = k % 5 == 4 ? Quat{} : q;
      s.translation = Vec3{unit(rng), unit(rng), unit(rng)};
      s.eyes_fresh = static_cast<std::uint8_t>(coin(rng));
      float e[10];
      for (float& x : e) x = eye(rng) * (coin(rng) ? 1.0f : 0.5f);
      std::memcpy(&s.eyes, e, sizeof e);
      s.low_confidence = static_cast<std::uint8_t>(coin(rng));
      const MappedPose out = map_pose(state, s, p, coin(rng));
      if (!out.valid) continue;
      ++valid;
      const float v[6] = {out.yaw, out.pitch, out.roll, out.x, out.y, out.z};
      for (float x : v) ASSERT_TRUE(std::isfinite(x)) << "set " << set << " sample " << k;
      if (coin(rng)) std::copy(std::begin(v), std::end(v), state.deadzone_reference);
    }
  }
  EXPECT_GT(valid, 1000) << "the random domain should mostly give valid results";
}

// Replays the simulated head straight through the chain at the tick rate and
// compares with the checked-in result, so that a change of the chain shows.
std::string replay_csv() {
  std::ostringstream csv;
  csv << "glance,k,valid,yaw,pitch,roll,x,y,z\n";
  csv.precision(9);
  for (int glance = 0; glance < 2; ++glance) {
    MappingParams p;  // the defaults of a fresh settings file
    p.glance_mode = 2;
    MappingState state;
    FaceSample face;
    for (int k = 0; k <= 625; ++k) {
      const double t = k * 0.016;
      simulated_pose(t, face);
      RelativeSample s;
      s.rotation = face.rotation;
      s.time = t;
      s.eyes_fresh = static_cast<std::uint8_t>(face.kind & 0xff);
      s.eyes = face.eyes;
      s.translation = face.translation;
      const MappedPose out = map_pose(state, s, p, glance == 1);
      csv << glance << ',' << k << ',' << out.valid;
      if (out.valid) {
        csv << ',' << out.yaw << ',' << out.pitch << ',' << out.roll << ',' << out.x << ','
            << out.y << ',' << out.z << '\n';
      } else {
        csv << ",,,,,,\n";
      }
    }
  }
  return csv.str();
}

std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream ls(line);
    while (std::getline(ls, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    rows.push_back(cells);
  }
  return rows;
}

TEST(MapPose, SimulatedReplayMatchesGolden) {
  const std::string path = std::string(TALVOR_SOURCE_DIR) + "/tests/tracking/data/map_pose_golden.csv";
  const std::string actual = replay_csv();
  if (std::getenv("TALVOR_WRITE_GOLDEN")) {
    std::ofstream(path) << actual;
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "missing " << path << " (run with TALVOR_WRITE_GOLDEN=1 to make it)";
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  const auto want = parse_csv(expected);
  const auto got = parse_csv(actual);
  ASSERT_EQ(want.size(), got.size());
  int valid_rows = 0;
  for (size_t r = 1; r < want.size(); ++r) {
    ASSERT_EQ(want[r].size(), 9u) << "row " << r;
    ASSERT_EQ(got[r].size(), 9u) << "row " << r;
    ASSERT_EQ(want[r][0], got[r][0]);
    ASSERT_EQ(want[r][1], got[r][1]);
    ASSERT_EQ(want[r][2], got[r][2]) << "validity of row " << r;
    if (want[r][2] != "1") continue;
    ++valid_rows;
    for (int c = 3; c < 9; ++c) {
      EXPECT_NEAR(std::stod(got[r][c]), std::stod(want[r][c]), 1e-4) << "row " << r << " col " << c;
    }
  }
  EXPECT_GT(valid_rows, 300) << "the replay should move the view most of the time";
}

}  // namespace
}  // namespace talvor
