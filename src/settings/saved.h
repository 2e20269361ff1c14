#pragma once
// The persistent settings record (settings.json) and its nested records.
// Field order is the order of the file; default member values are the
// defaults, so Saved{} equals settings_defaults().
#include <cstdint>
#include <string>
#include <vector>

namespace talvor {

// One preset of the head-tracking response. The same 31 values stand flat in
// Saved for the tuning in use.
struct Tuning {
  bool smooth_transitions = true;
  float transition_speed = 0.25f;
  float angular_scale = 6.0f;
  float position_scale = 12.0f;
  std::int32_t glance_mode = 0;
  float sens_yaw = 80.0f;
  float sens_pitch = 60.0f;
  float sens_roll = 0.0f;
  float smoothing = 1.2f;
  float gamma = 1.0f;
  float max_yaw = 45.0f;
  float max_pitch = 45.0f;
  float max_roll = 15.0f;
  float pos_x = 0.45f;
  float pos_y = 0.35f;
  float pos_z = 0.55f;
  float pos_gamma = 0.8f;
  float dz_yaw = 2.0f;
  float dz_pitch = 2.0f;
  float dz_roll = 2.0f;
  float dz_x = 0.5f;
  float dz_y = 0.5f;
  float dz_z = 0.5f;
  bool eye_tracking = false;
  float eye_max_offset = 20.0f;
  float eye_gain = 2.0f;
  float eye_dwell = 0.15f;
  bool auto_center = false;
  float ac_angle = 0.7f;
  float ac_pos = 0.0025f;
  float ac_dwell = 1.0f;

  bool operator==(const Tuning&) const = default;
};

// A preset the user made. Both fields are required when reading.
struct CustomPreset {
  std::string name;
  Tuning tuning;

  bool operator==(const CustomPreset&) const = default;
};

// The intervention and glance sensitivity last used with one aircraft.
struct AircraftSensitivity {
  std::string aircraft;
  float tracking = 1.0f;  // the aircraft's intervention
  float glance = 1.0f;    // the aircraft's glance_sensitivity

  bool operator==(const AircraftSensitivity&) const = default;
};

// One system-wide shortcut: the action it runs and its key combination
// ("Ctrl+Alt+R"; empty when unset).
struct HotkeyBinding {
  std::string action;
  std::string combo;

  bool operator==(const HotkeyBinding&) const = default;
};

// One simulator joystick button that runs an action.
struct ButtonMapping {
  std::string command;
  std::int32_t button = 0;

  bool operator==(const ButtonMapping&) const = default;
};

// The whole settings file. Floats are always finite.
struct Saved {
  std::vector<CustomPreset> custom_presets;
  bool xcamera_hint_shown = false;
  bool send_crash_reports = true;
  bool dial_hint_shown = false;
  std::int32_t camera_resolution = 0;  // 1 = 640 x 480, otherwise 1280 x 720
  // The tuning in use (the keys of Tuning, with pause_on_interaction among them).
  bool smooth_transitions = true;
  float transition_speed = 0.25f;
  float angular_scale = 6.0f;
  float position_scale = 12.0f;
  std::int32_t glance_mode = 0;
  float sens_yaw = 80.0f;
  float sens_pitch = 60.0f;
  float sens_roll = 0.0f;
  float smoothing = 1.2f;
  float gamma = 1.0f;
  float max_yaw = 45.0f;
  float max_pitch = 45.0f;
  float max_roll = 15.0f;
  bool pause_on_interaction = false;
  float pos_x = 0.45f;
  float pos_y = 0.35f;
  float pos_z = 0.55f;
  float pos_gamma = 0.8f;
  float dz_yaw = 2.0f;
  float dz_pitch = 2.0f;
  float dz_roll = 2.0f;
  float dz_x = 0.5f;
  float dz_y = 0.5f;
  float dz_z = 0.5f;
  bool eye_tracking = false;
  float eye_max_offset = 20.0f;
  float eye_gain = 2.0f;
  float eye_dwell = 0.15f;
  bool auto_center = false;
  float ac_angle = 0.7f;
  float ac_pos = 0.0025f;
  float ac_dwell = 1.0f;
  // The rest of the settings.
  bool auto_pause = false;
  float auto_pause_delay = 60.0f;
  float glance_sensitivity = 1.0f;
  float intervention = 1.0f;
  std::vector<AircraftSensitivity> sensitivities;
  std::vector<HotkeyBinding> hotkeys;
  bool controller_enabled = true;
  std::vector<ButtonMapping> controller_mappings;
  float camera_anim_speed = 0.6f;
  bool adaptive_fps = true;
  bool fixed_fps = false;
  float target_fps = 30.0f;
  bool direct_datarefs = false;
  bool custom_connection = false;
  std::int32_t output_mode = 0;      // 0 X-Plane web API, 1 TrackIR interface
  std::int32_t fps_source = 0;       // 0 X-Plane, 1 camera, 2 both
  std::string camera_name;
  std::string preset_name = "Default";
  std::string xplane_host = "127.0.0.1";
  std::string xplane_port = "8086";
  std::int32_t connection_mode = 0;  // 0 Auto, 1 UDP, 2 web API
  std::string xplane_udp_port = "49000";

  bool operator==(const Saved&) const = default;
};

Saved settings_defaults();

}  // namespace talvor
