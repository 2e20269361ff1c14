#pragma once
// The tracker thread: every tick it takes the queued commands, reads the
// latest face sample, maps it and hands the view to the pose output, and it
// reports its state to the UI every 50 ms.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "tracking/command_channel.h"
#include "tracking/face_sample.h"
#include "tracking/mapping.h"
#include "tracking/ports.h"
#include "tracking/types.h"
#include "tracking/view_transition.h"

namespace talvor {

// The tracker's own clock: seconds since it started.
class TrackerClock {
 public:
  virtual ~TrackerClock() = default;
  virtual double now() = 0;
  virtual void sleep(double seconds) = 0;
};

// A monotonic clock that starts at 0 when made.
std::shared_ptr<TrackerClock> make_steady_tracker_clock();

struct TrackerPorts {
  std::shared_ptr<PoseOutputPort> output;
  std::shared_ptr<PilotsHeadPort> pilots_head;
  std::shared_ptr<TrackirPort> trackir;
  std::shared_ptr<SimulatorThreadsPort> simulator;
  std::shared_ptr<CameraControlPort> camera;
};

// Periods and time-outs, in seconds on the tracker clock.
struct TrackerTimings {
  double tick = 0.016;
  double status_period = 0.05;
  double debug_period = 1.0;
  double countdown = 3.0;
  double start_read_interval = 0.05;
  std::uint32_t start_read_retries = 60;  // reads after the one at the countdown's end
  double pause_check_period = 0.5;
  double first_pause_check = 1.0;  // after a start, resume or rebase
  double stall_after_switch = 1.5;  // a camera switched this recently is not stalled
  double begin_settle = 0.18;
};

struct TrackerOptions {
  // Receives every status; empty: no status posting.
  std::function<void(TrackerStatus)> post_status;
  // Null: a steady clock started with the tracker.
  std::shared_ptr<TrackerClock> clock;
  // Reads an environment variable as text; null: the process environment,
  // where only valid UTF-8 counts as set.
  std::function<std::optional<std::string>(const char*)> read_env;
  // Writes one line to the standard error stream; null: stderr.
  std::function<void(const std::string&)> write_stderr;
  TrackerTimings timings;
};

enum class TrackerEvent : std::uint8_t { ToggleSimPause, StartCancelled };

struct ViewRetry {
  bool pending = false;
  std::uint32_t count = 0;
  double next = 0.0;
};

enum class GlideMode : std::uint8_t { None, GlideOnly, GlideThenRebase };

struct Glide {
  GlideMode mode = GlideMode::None;
  ViewPose from;
  ViewPose to;
  double start = 0.0;
  double duration = 0.0;
};

// Owned by the tracker thread; every time is seconds on the tracker clock.
struct TrackerState {
  // Parts.
  MappingState mapping;
  MappingParams params;
  std::uint32_t fixed_rate = 0;
  float target_fps = 30.0f;
  bool auto_pause = true;
  double auto_pause_delay = 60.0;
  double transition_seconds = 0.25;
  ViewTransition transition;
  std::vector<TrackerEvent> events;
  // Views.
  ViewPose base_view;
  std::optional<ViewPose> initial_view;
  std::optional<ViewPose> base_candidate;
  std::uint32_t stable_reads = 0;
  std::uint32_t base_retries = 0;
  std::optional<ViewPose> last_sent;
  double last_send_time = 0.0;
  // An immediate pose the rate limit held back; sent as soon as it allows.
  std::optional<ViewPose> held_back;
  float status_pose[6] = {0, 0, 0, 0, 0, 0};  // yaw, pitch, roll, x, y, z
  // Face reference.
  Quat reference_rotation;
  Vec3 reference_translation;
  // Timers.
  Timer countdown;
  Timer settle_until;
  Timer glance_delay_until;
  Timer auto_center_timer;
  ViewRetry view_retry;
  Glide glide;
  // Flags.
  bool running = false;
  bool paused = false;
  bool readying = false;
  bool begun = false;
  bool reference_captured = false;
  bool base_ready = false;
  bool glance_requested = false;
  bool glance_active = false;
  bool external_view = false;
  bool pause_watch = false;
  bool face_seen = false;
  bool paused_by_us = false;
  // The pause toggle on its way: at most one; a failed one is not believed.
  bool toggle_in_flight = false;
  bool toggle_was_pause = false;
  bool pause_failed = false;  // no new pause until the face is seen again
  double next_resume_try = 0.0;
  bool camera_on = false;
  bool simulated = false;
  // Others.
  std::uint8_t zero_base_seen = 2;  // 0 direct, 1 zero-base, 2 none yet
  FaceStatus face_status = FaceStatus::Unavailable;
  float glance_target_seen[2] = {0.0f, 0.0f};
  double last_face_time = 0.0;
  double next_pause_check = 0.0;
  double camera_switch_time = 0.0;
  std::uint32_t fed_count = 0;
  std::uint32_t frames_per_second = 0;
  double next_status_time = 0.0;
  double last_debug_time = 0.0;
  // The capture slot's frame counter at the last tick, and the tracker's sample buffer.
  std::uint64_t frames_seen = 0;
  FaceSample sample;
};

class Tracker {
 public:
  // Thread start: reads TLVR_SIMULATED once and starts the view poller.
  Tracker(TrackerCommandReceiver commands, TrackerPorts ports, TrackerOptions options = {});
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;

  // One tick: sleep one period, then every step in order.
  void tick();
  TrackerStatus build_status() const;

  TrackerState& state() { return state_; }
  const TrackerState& state() const { return state_; }
  TrackerPorts& ports() { return ports_; }
  const TrackerTimings& timings() const { return options_.timings; }
  double now() const { return now_; }

  // Zero-base output, tested afresh at every use.
  bool zero_base();
  // Zero with zero-base output, else the base view.
  ViewPose effective_base();
  // The transition at a pose: from, current and target := pose, start = end = 0.
  void set_transition(const ViewPose& pose);

  // Switches to running from a base view (end of the countdown or of the start reads).
  void begin(std::optional<ViewPose> base, double now);
  // Ends tracking, putting back the view the simulator had at the start.
  void stop();
  // The rate-limited immediate send; false when nothing was sent.
  bool send_output(const ViewPose& pose, double now);

 private:
  void handle(TrackerCommand& command);
  void start_countdown();
  void pause(bool switch_outputs);
  void resume();
  void map_sample();
  void end_countdown();
  void start_view_reads();
  void check_auto_pause();
  void output_transition();
  void run_events();
  void debug_second();
  void write_stderr(const std::string& line);
  std::optional<std::string> env(const char* name);

  TrackerCommandReceiver commands_;
  TrackerPorts ports_;
  TrackerOptions options_;
  std::shared_ptr<std::atomic<bool>> external_view_flag_;
  TrackerState state_;
  double now_ = 0.0;
};

// The body of the tracker thread: ticks until the stop token is raised (the
// application never raises it).
void tracker_loop(TrackerCommandReceiver commands, TrackerPorts ports, TrackerOptions options,
                  std::stop_token stop = {});

}  // namespace talvor
