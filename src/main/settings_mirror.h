#pragma once
// The 54 settings keys that are window properties of the same name and type,
// in the order of settings.json. Values cross unchanged both ways: floats bit
// for bit, no clamping or defaults. The five keys that are lists or never
// shown (custom_presets, send_crash_reports, sensitivities, hotkeys,
// controller_mappings) are not here.
//
// X(key, type) with type one of bool, std::int32_t, float, std::string.
#include <cstdint>
#include <string>

#include "settings/saved.h"

#define TALVOR_SETTINGS_MIRROR(X)          \
  X(xcamera_hint_shown, bool)              \
  X(dial_hint_shown, bool)                 \
  X(camera_resolution, std::int32_t)       \
  X(smooth_transitions, bool)              \
  X(transition_speed, float)               \
  X(angular_scale, float)                  \
  X(position_scale, float)                 \
  X(glance_mode, std::int32_t)             \
  X(sens_yaw, float)                       \
  X(sens_pitch, float)                     \
  X(sens_roll, float)                      \
  X(smoothing, float)                      \
  X(gamma, float)                          \
  X(max_yaw, float)                        \
  X(max_pitch, float)                      \
  X(max_roll, float)                       \
  X(pause_on_interaction, bool)            \
  X(pos_x, float)                          \
  X(pos_y, float)                          \
  X(pos_z, float)                          \
  X(pos_gamma, float)                      \
  X(dz_yaw, float)                         \
  X(dz_pitch, float)                       \
  X(dz_roll, float)                        \
  X(dz_x, float)                           \
  X(dz_y, float)                           \
  X(dz_z, float)                           \
  X(eye_tracking, bool)                    \
  X(eye_max_offset, float)                 \
  X(eye_gain, float)                       \
  X(eye_dwell, float)                      \
  X(auto_center, bool)                     \
  X(ac_angle, float)                       \
  X(ac_pos, float)                         \
  X(ac_dwell, float)                       \
  X(auto_pause, bool)                      \
  X(auto_pause_delay, float)               \
  X(glance_sensitivity, float)             \
  X(intervention, float)                   \
  X(controller_enabled, bool)              \
  X(camera_anim_speed, float)              \
  X(adaptive_fps, bool)                    \
  X(fixed_fps, bool)                       \
  X(target_fps, float)                     \
  X(direct_datarefs, bool)                 \
  X(custom_connection, bool)               \
  X(output_mode, std::int32_t)             \
  X(fps_source, std::int32_t)              \
  X(camera_name, std::string)              \
  X(preset_name, std::string)              \
  X(xplane_host, std::string)              \
  X(xplane_port, std::string)              \
  X(connection_mode, std::int32_t)         \
  X(xplane_udp_port, std::string)

// The 31 values of a Tuning, in its order; each is also a mirrored key.
#define TALVOR_TUNING_KEYS(X) \
  X(smooth_transitions)       \
  X(transition_speed)         \
  X(angular_scale)            \
  X(position_scale)           \
  X(glance_mode)              \
  X(sens_yaw)                 \
  X(sens_pitch)               \
  X(sens_roll)                \
  X(smoothing)                \
  X(gamma)                    \
  X(max_yaw)                  \
  X(max_pitch)                \
  X(max_roll)                 \
  X(pos_x)                    \
  X(pos_y)                    \
  X(pos_z)                    \
  X(pos_gamma)                \
  X(dz_yaw)                   \
  X(dz_pitch)                 \
  X(dz_roll)                  \
  X(dz_x)                     \
  X(dz_y)                     \
  X(dz_z)                     \
  X(eye_tracking)             \
  X(eye_max_offset)           \
  X(eye_gain)                 \
  X(eye_dwell)                \
  X(auto_center)              \
  X(ac_angle)                 \
  X(ac_pos)                   \
  X(ac_dwell)

namespace talvor {

inline constexpr int kMirroredSettingsCount = 0
#define TALVOR_MIRROR_COUNT(key, type) +1
    TALVOR_SETTINGS_MIRROR(TALVOR_MIRROR_COUNT)
#undef TALVOR_MIRROR_COUNT
    ;
static_assert(kMirroredSettingsCount == 54);

inline constexpr int kTuningKeysCount = 0
#define TALVOR_TUNING_COUNT(key) +1
    TALVOR_TUNING_KEYS(TALVOR_TUNING_COUNT)
#undef TALVOR_TUNING_COUNT
    ;
static_assert(kTuningKeysCount == 31);

// The mirrored keys' names in file order.
inline constexpr const char* kMirroredSettingKeys[] = {
#define TALVOR_MIRROR_NAME(key, type) #key,
    TALVOR_SETTINGS_MIRROR(TALVOR_MIRROR_NAME)
#undef TALVOR_MIRROR_NAME
};

}  // namespace talvor
