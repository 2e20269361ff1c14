#pragma once
// The pose mapping chain: one relative head sample in, view offsets out.
// Pure apart from the MappingState it carries between calls; allocates nothing.
#include <cstdint>

#include "tracking/types.h"

namespace talvor {

// One adaptive low-pass filter (One-Euro).
struct OneEuroSlot {
  std::uint32_t started = 0;
  float previous = 0.0f;
  double previous_time = 0.0;
  float min_cutoff = 0.0f;  // Hz
  float beta = 0.0f;
  float derivative_cutoff = 1.0f;  // Hz
  float previous_derivative = 0.0f;
};

// One filter step with value v at time t (seconds).
float one_euro_step(OneEuroSlot& slot, float v, double t);

// An armed flag with its time.
struct Timer {
  bool armed = false;
  double time = 0.0;
};

struct GlanceCandidate {
  bool armed = false;
  double since = 0.0;
  float yaw = 0.0f;
  float pitch = 0.0f;
};

// Slot settings the resets install.
inline constexpr float kPoseFilterResetMinCutoff = 1.6f;
inline constexpr float kPoseFilterResetBeta = 0.01f;
inline constexpr float kEyeFilterMinCutoff = 0.8f;
inline constexpr float kEyeFilterBeta = 0.02f;
inline constexpr float kFilterDerivativeCutoff = 1.0f;

struct MappingState {
  MappingState();

  bool started = false;
  double previous_time = 0.0;
  Timer hold_enter;
  Timer hold_leave;
  OneEuroSlot filter_x, filter_y, filter_z;
  OneEuroSlot filter_rx, filter_ry, filter_rz;
  Quat previous_rotation;
  Vec3 previous_position;
  std::uint32_t still_count = 0;
  Vec3 hold_anchor;
  bool holding = false;
  OneEuroSlot eye_filter_x, eye_filter_y;
  double eye_since = 0.0;  // 0 = never set
  float eye_offset[2] = {0.0f, 0.0f};  // yaw, pitch (degrees)
  std::uint32_t eye_baseline_count = 0;
  float eye_sum[2] = {0.0f, 0.0f};
  float eye_mean[2] = {0.0f, 0.0f};
  float eye_smoothed[2] = {0.0f, 0.0f};
  float glance_target[2] = {0.0f, 0.0f};  // yaw, pitch; (0, 0) = not glancing
  GlanceCandidate glance_candidate;
  // The last sent pose minus the base (yaw, pitch, roll, x, y, z); written by the tracker.
  float deadzone_reference[6] = {0, 0, 0, 0, 0, 0};
  // An all-zero result is not to be sent; set by the tracker.
  bool suppress_zero = false;
};

// "Reset the filters": also resets the eye state.
void mapping_reset_filters(MappingState& state);
// "Reset the eye state".
void mapping_reset_eyes(MappingState& state);
// "Clear the glance state".
void mapping_clear_glance(MappingState& state);

// Maps one sample. An invalid result (valid 0) means: send nothing new.
MappedPose map_pose(MappingState& state, const RelativeSample& sample, const MappingParams& params,
                    bool glance);

}  // namespace talvor
