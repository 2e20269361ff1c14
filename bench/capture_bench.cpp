// Frames a second the capture thread sustains on the face photo (MJPEG
// decode + the embedded face models) from a fake camera that delivers as
// fast as it is read, with the process CPU time spent per frame.
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include "native/camera_fake.h"
#include "tracking/camera_controller.h"

namespace {

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

std::uint64_t frames(const talvor::CameraController& c) {
  std::lock_guard lk(c.slot->mutex);
  return c.slot->frame_count;
}

void BM_CaptureThreadFixture(benchmark::State& state) {
  std::ifstream in(TALVOR_FACE_FIXTURE, std::ios::binary);
  auto jpeg = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                std::istreambuf_iterator<char>());
  talvor::FakeCameraScript desk;
  desk.name = "Bench Cam";
  desk.modes = {{talvor::PixelFormat::Mjpeg, 1280, 720, 1, 30}};
  desk.frames = {jpeg};
  desk.frame_interval = std::chrono::milliseconds(0);
  talvor::CaptureEnvironment env;
  env.cameras = std::make_shared<talvor::FakeCameraSystem>(talvor::fake_script({desk}));
  auto controller = talvor::camera_controller_new(env);
  talvor::camera_controller_set_running(*controller, true);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (frames(*controller) < 3) {  // models loaded and warm
    if (std::chrono::steady_clock::now() > give_up) {
      const std::string status = talvor::camera_status_text(*controller);
      state.SkipWithError(status.c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::uint64_t seen = frames(*controller);
  const std::uint64_t first = seen;
  const double cpu0 = process_cpu_seconds();
  for (auto _ : state) {
    while (frames(*controller) == seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    seen = frames(*controller);
  }
  const double cpu = process_cpu_seconds() - cpu0;
  const double n = static_cast<double>(seen - first);
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] = n > 0 ? cpu * 1000 / n : 0;
  talvor::camera_controller_set_running(*controller, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the thread wind down
}
BENCHMARK(BM_CaptureThreadFixture)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
