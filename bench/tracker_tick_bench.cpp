// The tracker tick's own cost (simulated head, no face models, ports that do
// nothing) and the jitter of tick start times on the real clock over 10 s.
// Figures are printed as counters: median and 99th percentile in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tracking/tracker.h"

namespace {

using namespace talvor;
using Clock = std::chrono::steady_clock;

class QuietOutput final : public PoseOutputPort {
 public:
  bool output_is_trackir() override { return true; }
  bool xcamera_detected() override { return false; }
  void send_pose(const ViewPose& pose) override { benchmark::DoNotOptimize(pose); }
  void xcamera_set_head_tracking(bool) override {}
};
class QuietPilotsHead final : public PilotsHeadPort {
 public:
  std::optional<ViewPose> read_pilots_head() override { return std::nullopt; }
  void send_pilots_head(const ViewPose&) override {}
};
class QuietTrackir final : public TrackirPort {
 public:
  void open() override {}
  void set_flags(bool) override {}
  bool poll_recenter() override { return false; }
};
class QuietSimulator final : public SimulatorThreadsPort {
 public:
  void spawn_view_poller(std::shared_ptr<std::atomic<bool>>) override {}
  void spawn_auto_pause() override {}
};
class QuietCamera final : public CameraControlPort {
 public:
  void set_running(bool) override {}
  void set_camera(const std::string&) override {}
  void set_resolution(std::int32_t) override {}
  void restart() override {}
  std::string status_text() override { return "camera: bench"; }
  void read_latest_face_sample(FaceSample& sample, std::uint64_t&) override { sample.kind = 2; }
};

TrackerPorts quiet_ports() {
  return TrackerPorts{std::make_shared<QuietOutput>(), std::make_shared<QuietPilotsHead>(),
                      std::make_shared<QuietTrackir>(), std::make_shared<QuietSimulator>(),
                      std::make_shared<QuietCamera>()};
}

std::optional<std::string> simulated_env(const char* name) {
  if (std::string(name) == "TLVR_SIMULATED") return std::string();
  return std::nullopt;
}

// Time moves by the tick period without sleeping.
class FastClock final : public TrackerClock {
 public:
  double now() override { return t; }
  void sleep(double seconds) override { t += seconds; }
  double t = 0.0;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_TrackerTickCost(benchmark::State& state) {
  auto [tx, rx] = make_tracker_command_channel();
  TrackerOptions options;
  options.clock = std::make_shared<FastClock>();
  options.read_env = simulated_env;
  options.post_status = [](TrackerStatus s) { benchmark::DoNotOptimize(s); };
  Tracker tracker(std::move(rx), quiet_ports(), std::move(options));
  (void)send_tracker_command(tx, TrackerCommand::toggle());
  for (int i = 0; i < 400; ++i) tracker.tick();  // through the countdown into tracking
  std::vector<double> costs;
  costs.reserve(1 << 20);
  for (auto _ : state) {
    const auto start = Clock::now();
    tracker.tick();
    costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  state.counters["median_us"] = percentile(costs, 0.5);
  state.counters["p99_us"] = percentile(costs, 0.99);
  state.counters["running"] = tracker.state().running ? 1 : 0;
}
BENCHMARK(BM_TrackerTickCost);

// Records when each tick starts (the end of its sleep).
class RecordingClock final : public TrackerClock {
 public:
  double now() override { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  void sleep(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::lock_guard lock(mutex);
    starts.push_back(now());
  }
  std::mutex mutex;
  std::vector<double> starts;

 private:
  Clock::time_point start_ = Clock::now();
};

void BM_TrackerTickJitter(benchmark::State& state) {
  for (auto _ : state) {
    auto clock = std::make_shared<RecordingClock>();
    auto [tx, rx] = make_tracker_command_channel();
    TrackerOptions options;
    options.clock = clock;
    options.read_env = simulated_env;
    options.post_status = [](TrackerStatus s) { benchmark::DoNotOptimize(s); };
    const double period = options.timings.tick;
    (void)send_tracker_command(tx, TrackerCommand::toggle());
    {
      std::jthread thread([rx = std::move(rx), options = std::move(options)](std::stop_token stop) mutable {
        tracker_loop(std::move(rx), quiet_ports(), std::move(options), stop);
      });
      std::this_thread::sleep_for(std::chrono::seconds(10));
    }
    std::vector<double> late;
    {
      std::lock_guard lock(clock->mutex);
      for (size_t i = 1; i < clock->starts.size(); ++i) {
        // Beyond the requested sleep: oversleep plus the previous tick's work.
        late.push_back((clock->starts[i] - clock->starts[i - 1] - period) * 1e6);
      }
    }
    state.counters["ticks"] = static_cast<double>(late.size() + 1);
    state.counters["jitter_median_us"] = percentile(late, 0.5);
    state.counters["jitter_p99_us"] = percentile(late, 0.99);
  }
}
BENCHMARK(BM_TrackerTickJitter)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
