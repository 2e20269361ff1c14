#include "tracking/tracker_config.h"

namespace talvor {

TrackerConfig tracker_config_from_saved(const Saved& s) {
  TrackerConfig c;
  MappingParams& m = c.mapping;
  m.sens_yaw = s.sens_yaw;
  m.sens_pitch = s.sens_pitch;
  m.sens_roll = s.sens_roll;
  m.pos_x = s.pos_x;
  m.pos_y = s.pos_y;
  m.pos_z = s.pos_z;
  m.gamma = s.gamma;
  m.pos_gamma = s.pos_gamma;
  m.dz_yaw = s.dz_yaw;
  m.dz_pitch = s.dz_pitch;
  m.dz_roll = s.dz_roll;
  m.dz_x = s.dz_x / 100.0f;
  m.dz_y = s.dz_y / 100.0f;
  m.dz_z = s.dz_z / 100.0f;
  m.max_yaw = s.max_yaw;
  m.max_pitch = s.max_pitch;
  m.max_roll = s.max_roll;
  m.max_x = 0.16f;
  m.max_y = 0.1f;
  m.max_z = 0.2f;
  m.out_band_angle = 0.07f;
  m.out_band_pos = 0.002f;
  m.glance_margin = 0.2f;
  m.transition_speed = s.transition_speed;
  m.glance_sensitivity = s.glance_sensitivity;
  m.intervention = s.intervention;
  m.smoothing = s.smoothing;
  m.eye_max_offset = s.eye_max_offset;
  m.eye_gain = s.eye_gain;
  m.eye_dwell = s.eye_dwell;
  m.ac_angle = s.ac_angle;
  m.ac_pos = s.ac_pos;
  m.ac_dwell = s.ac_dwell;
  m.glance_mode = s.glance_mode >= 0 && s.glance_mode <= 3 ? static_cast<std::uint8_t>(s.glance_mode) : 0;
  m.instant_transitions = s.smooth_transitions ? 0 : 1;
  m.eye_tracking = s.eye_tracking ? 1 : 0;
  m.auto_center = s.auto_center ? 1 : 0;

  c.camera_name = s.camera_name;
  c.fixed_rate = s.fixed_fps ? 1 : 0;
  c.target_fps = s.fixed_fps ? s.target_fps : 0.0f;
  c.auto_pause_delay = static_cast<double>(s.auto_pause_delay);
  c.camera_resolution = s.camera_resolution;
  c.auto_pause = s.auto_pause ? 1 : 0;
  return c;
}

}  // namespace talvor
