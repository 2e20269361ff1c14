/*
 * Provides test doubles for every tracker port, plus a rig that wires them into one Tracker. The
 * fakes answer queries from public fields a test sets, and they log each call into public vectors
 * and counters a test reads back. TrackerRig shares a single ManualClock with the tracker and with
 * the output and pilots-head fakes, so recorded send, read and status times are on one timeline.
 * Tests drive the tracker with run_for or run_until. Those loops end only because ticks sleep,
 * since sleep is the only thing that advances the clock.
 */
#pragma once
// Recording fakes of the tracker's ports and a hand-driven clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tracking/ports.h"
#include "tracking/tracker.h"

namespace talvor::testing {

// Time moves only when the tracker sleeps.
class ManualClock final : public TrackerClock {
 public:
  // now reports t, and sleep adds to it immediately, so simulated seconds cost no wall-clock time.
  double now() override { return t; }
  void sleep(double seconds) override { t += seconds; }
  double t = 0.0;
};

class FakeOutput final : public PoseOutputPort {
 public:
  bool output_is_trackir() override { return trackir; }
  bool xcamera_detected() override { return xcamera; }
  void send_pose(const ViewPose& pose) override {
    poses.push_back(pose);
    // Each pose is stamped with the attached clock's time, or 0 when no clock is attached.
    // TrackerRig attaches one.
    send_times.push_back(clock ? clock->t : 0.0);
  }
  void xcamera_set_head_tracking(bool on) override { xcamera_switches.push_back(on); }

  bool trackir = false;
  bool xcamera = false;
  const ManualClock* clock = nullptr;
  std::vector<ViewPose> poses;
  std::vector<double> send_times;
  std::vector<bool> xcamera_switches;
};

class FakePilotsHead final : public PilotsHeadPort {
 public:
  std::optional<ViewPose> read_pilots_head() override {
    // The read time is logged even when view is empty.
    read_times.push_back(clock ? clock->t : 0.0);
    return view;
  }
  void send_pilots_head(const ViewPose& pose) override { writes.push_back(pose); }

  std::optional<ViewPose> view;  // what every read answers
  const ManualClock* clock = nullptr;
  std::vector<double> read_times;
  std::vector<ViewPose> writes;
};

class FakeTrackir final : public TrackirPort {
 public:
  void open() override { opened = true; }
  void set_flags(bool tracking) override {
    // set_flags also marks the port opened, so recenter polls work without a separate open call.
    opened = true;
    flags.push_back(tracking);
  }
  bool poll_recenter() override {
    // Returns true only after open or set_flags has been called, and only as many times as
    // recenters counts down. For example, recenters of 2 yields true, true, then false.
    if (!opened || recenters == 0) return false;
    --recenters;
    return true;
  }

  bool opened = false;
  int recenters = 0;
  std::vector<bool> flags;
};

class FakeSimulator final : public SimulatorThreadsPort {
 public:
  // Keeps the most recent flag, so a test can flip the external-view state it shares with the
  // tracker. It also counts each spawn.
  void spawn_view_poller(std::shared_ptr<std::atomic<bool>> flag) override {
    external_view = std::move(flag);
    ++pollers;
  }
  void spawn_auto_pause() override { ++pause_toggles; }

  std::shared_ptr<std::atomic<bool>> external_view;
  int pollers = 0;
  int pause_toggles = 0;
};

// A camera controller over a scripted slot: `on_read` decides each tick's
// sample and frame counter while running.
class FakeCamera final : public CameraControlPort {
 public:
  void set_running(bool on) override {
    running = on;
    // calls is an ordered text log of control requests, e.g. "run", "camera X", "resolution 1",
    // "restart".
    calls.push_back(on ? "run" : "halt");
  }
  void set_camera(const std::string& name) override { calls.push_back("camera " + name); }
  void set_resolution(std::int32_t code) override {
    calls.push_back("resolution " + std::to_string(code));
  }
  void restart() override { calls.push_back("restart"); }
  std::string status_text() override { return status; }
  void read_latest_face_sample(FaceSample& sample, std::uint64_t& frames_out) override {
    // While halted, only the sample kind is set, to 2. frames_out and the rest of the sample are
    // left as they were, and on_read is not called.
    if (!running) {
      sample.kind = 2;
      return;
    }
    // While running, on_read may fill the sample, and frames_out always receives frames, so the
    // test controls the frame counter.
    if (on_read) on_read(sample);
    frames_out = frames;
  }

  bool running = false;
  std::uint64_t frames = 0;
  std::string status = "camera: Fake";
  std::function<void(FaceSample&)> on_read;
  std::vector<std::string> calls;
};

// Everything one tracker needs, wired to the fakes.
struct TrackerRig {
  // The environment defaults to empty and the timings to TrackerTimings defaults.
  explicit TrackerRig(std::map<std::string, std::string> environment = {},
                      TrackerTimings timings = {})
      : env(std::move(environment)) {
    // The members below are default-initialized before this body runs. So the clock and fakes
    // exist to be wired here.
    output->clock = clock.get();
    pilots_head->clock = clock.get();
    // The sending end stays in the rig for send(), and the receiving end moves into the tracker.
    auto [tx, rx] = make_tracker_command_channel();
    sender = std::make_unique<TrackerCommandSender>(std::move(tx));
    TrackerOptions options;
    options.clock = clock;
    options.timings = timings;
    // Every queried name is logged, including missing ones, which answer nullopt.
    options.read_env = [this](const char* name) -> std::optional<std::string> {
      env_reads.push_back(name);
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    options.write_stderr = [this](const std::string& line) { stderr_lines.push_back(line); };
    // Each status is stored with the clock time at which it was posted.
    options.post_status = [this](TrackerStatus status) {
      statuses.push_back(std::move(status));
      status_times.push_back(clock->t);
    };
    tracker = std::make_unique<Tracker>(
        std::move(rx), TrackerPorts{output, pilots_head, trackir, simulator, camera},
        std::move(options));
  }

  // The result of sending is discarded.
  void send(TrackerCommand command) { (void)send_tracker_command(*sender, std::move(command)); }

  // Ticks until the clock has moved on by `seconds`.
  void run_for(double seconds) {
    // Stops at the first tick that reaches the target time, so the clock may overshoot by the last
    // sleep. A zero or negative duration runs no tick.
    const double until = clock->t + seconds;
    while (clock->t < until) tracker->tick();
  }

  // Ticks until the predicate holds; false when it did not within `limit` seconds.
  bool run_until(const std::function<bool()>& done, double limit = 10.0) {
    // The predicate is checked only after each tick, so at least one tick runs even when it
    // already holds.
    const double until = clock->t + limit;
    while (clock->t < until) {
      tracker->tick();
      if (done()) return true;
    }
    return false;
  }

  const TrackerState& state() const { return tracker->state(); }
  // Needs at least one posted status, because back() on an empty vector is undefined.
  const TrackerStatus& last_status() const { return statuses.back(); }

  std::map<std::string, std::string> env;
  std::vector<std::string> env_reads;
  std::vector<std::string> stderr_lines;
  std::vector<TrackerStatus> statuses;
  std::vector<double> status_times;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<FakeOutput> output = std::make_shared<FakeOutput>();
  std::shared_ptr<FakePilotsHead> pilots_head = std::make_shared<FakePilotsHead>();
  std::shared_ptr<FakeTrackir> trackir = std::make_shared<FakeTrackir>();
  std::shared_ptr<FakeSimulator> simulator = std::make_shared<FakeSimulator>();
  std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
  std::unique_ptr<TrackerCommandSender> sender;
  std::unique_ptr<Tracker> tracker;
};

}  // namespace talvor::testing
