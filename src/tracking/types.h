#pragma once
// Value types shared between the tracker thread, the shell and the pose output.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace talvor {

// Unit quaternion in the order x, y, z, w.
struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A simulator view in the layout of the pilot's-head datarefs: degrees, then metres.
struct ViewPose {
  float heading = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Result of the mapping chain; when `valid` is 0 the six values carry nothing.
struct MappedPose {
  std::int32_t valid = 0;
  float yaw = 0.0f;  // degrees
  float pitch = 0.0f;
  float roll = 0.0f;
  float x = 0.0f;  // metres
  float y = 0.0f;
  float z = 0.0f;
};

// The ten blendshape coefficients the eye stage reads, each in [0, 1].
struct EyeValues {
  float eye_blink_left = 0.0f;
  float eye_blink_right = 0.0f;
  float eye_look_in_left = 0.0f;
  float eye_look_out_left = 0.0f;
  float eye_look_in_right = 0.0f;
  float eye_look_out_right = 0.0f;
  float eye_look_up_left = 0.0f;
  float eye_look_up_right = 0.0f;
  float eye_look_down_left = 0.0f;
  float eye_look_down_right = 0.0f;
};

// One head sample relative to the captured zero pose of the face.
struct RelativeSample {
  Quat rotation;
  double time = 0.0;             // tracker clock, seconds
  std::uint8_t eyes_fresh = 0;   // non-zero for a fresh face: the eye stage runs
  EyeValues eyes;
  Vec3 translation;              // metres
  std::uint8_t low_confidence = 0;
};

// The mapping chain's parameters: angles in degrees, positions in metres, times in seconds.
struct MappingParams {
  float sens_yaw = 80.0f;
  float sens_pitch = 60.0f;
  float sens_roll = 0.0f;
  float pos_x = 0.45f;
  float pos_y = 0.35f;
  float pos_z = 0.55f;
  float gamma = 1.0f;
  float pos_gamma = 0.8f;
  float dz_yaw = 2.0f;
  float dz_pitch = 2.0f;
  float dz_roll = 2.0f;
  float dz_x = 0.005f;
  float dz_y = 0.005f;
  float dz_z = 0.005f;
  float max_yaw = 45.0f;
  float max_pitch = 45.0f;
  float max_roll = 15.0f;
  float max_x = 0.16f;
  float max_y = 0.1f;
  float max_z = 0.2f;
  float out_band_angle = 0.07f;
  float out_band_pos = 0.002f;
  float glance_margin = 0.2f;
  float transition_speed = 0.25f;
  float glance_sensitivity = 1.0f;
  float intervention = 1.0f;
  float smoothing = 1.2f;
  float eye_max_offset = 20.0f;
  float eye_gain = 2.0f;
  float eye_dwell = 0.15f;
  float ac_angle = 0.7f;
  float ac_pos = 0.0025f;
  float ac_dwell = 1.0f;
  std::uint8_t glance_mode = 0;  // 0..3; larger values act as 0
  std::uint8_t instant_transitions = 0;
  std::uint8_t eye_tracking = 0;
  std::uint8_t auto_center = 0;
};

// Everything the tracker takes from the settings.
struct TrackerConfig {
  std::string camera_name;          // empty = first camera
  std::uint32_t fixed_rate = 0;     // 1: output limited to target_fps
  float target_fps = 30.0f;
  MappingParams mapping;
  double auto_pause_delay = 60.0;   // seconds
  std::int32_t camera_resolution = 0;  // 1 = 640x480, else 1280x720
  std::uint8_t auto_pause = 0;
};

// One message of the tracker command channel: a kind byte and its payload.
struct TrackerCommand {
  enum class Kind : std::uint8_t {
    Toggle = 0,
    Stop = 1,
    Recenter = 2,
    Rebase = 3,
    SetGlance = 4,
    Configure = 5,
    MoveView = 6,
    RestartCamera = 7,
    None = 255,  // nothing queued
  };

  Kind kind = Kind::None;
  bool glance = false;                  // SetGlance
  std::optional<TrackerConfig> config;  // Configure (owned)
  ViewPose view;                        // MoveView target
  double duration = 0.0;                // MoveView, seconds

  static TrackerCommand of(Kind kind) {
    TrackerCommand c;
    c.kind = kind;
    return c;
  }
  static TrackerCommand toggle() { return of(Kind::Toggle); }
  static TrackerCommand stop() { return of(Kind::Stop); }
  static TrackerCommand recenter() { return of(Kind::Recenter); }
  static TrackerCommand rebase() { return of(Kind::Rebase); }
  static TrackerCommand restart_camera() { return of(Kind::RestartCamera); }
  static TrackerCommand set_glance(bool on) {
    TrackerCommand c = of(Kind::SetGlance);
    c.glance = on;
    return c;
  }
  static TrackerCommand configure(TrackerConfig config) {
    TrackerCommand c = of(Kind::Configure);
    c.config = std::move(config);
    return c;
  }
  static TrackerCommand move_view(const ViewPose& target, double seconds) {
    TrackerCommand c = of(Kind::MoveView);
    c.view = target;
    c.duration = seconds;
    return c;
  }
};

// The tracker's view of the face; the names are what the debug line prints.
enum class FaceStatus : std::uint8_t { Ok = 0, NoFace = 1, Limited = 2, Unavailable = 3 };

const char* face_status_name(FaceStatus status);

// What the tracker reports to the UI every 50 ms.
struct TrackerStatus {
  std::string countdown_text;
  std::string camera_status;
  float countdown_progress = 0.0f;
  std::uint32_t frames_per_second = 0;
  float pose_yaw = 0.0f;
  float pose_pitch = 0.0f;
  float pose_roll = 0.0f;
  bool running = false;
  bool paused = false;
  bool readying = false;
  bool face_warning = false;
  bool no_face = false;
  bool camera_stalled = false;
};

}  // namespace talvor
