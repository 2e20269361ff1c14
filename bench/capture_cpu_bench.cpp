// What the capture path costs the machine at a webcam's pace: the real capture
// thread on a fake camera that sends 30 frames a second, measured over a
// window of wall time. Prints the process CPU as % of one core and per frame,
// each thread's share (from /proc/self/task), the frame rate, the share of
// frames with a face, the time from a frame's arrival to its face result and
// the load average. A last case pauses the camera: then nothing should use
// the CPU.
//
//   capture_cpu_bench [--seconds 20] [--paused-seconds 5] [--case NAME]...
//   cases: mjpeg720-face, mjpeg720-nearer, mjpeg720-near, mjpeg720-noface,
//          yuyv480-face, paused (default: all)
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "face_fixture.h"
#include "jpeg_encode.h"
#include "native/camera_fake.h"
#include "tracking/camera_controller.h"

namespace {

using namespace talvor;
using Clock = std::chrono::steady_clock;
using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct Counts {
  std::atomic<std::uint64_t> frames{0};
  std::atomic<std::uint64_t> faces{0};
  std::atomic<bool> loaded{false};
  std::atomic<bool> released{false};
  std::mutex mutex;
  std::vector<double> latency_ms;  // each frame's, under mutex
};

// The embedded pipeline, counting what it sees. It also names the threads:
// the runtime's pool threads are made while the models load and take the
// loading thread's name; the capture thread is renamed afterwards.
class CountingPipeline final : public FacePipeline {
 public:
  CountingPipeline(std::unique_ptr<FacePipeline> inner, std::shared_ptr<Counts> counts)
      : inner_(std::move(inner)), counts_(std::move(counts)) {}
  ~CountingPipeline() override {
    inner_.reset();
    counts_->released = true;
  }
  FaceResult run(std::span<const std::uint8_t> rgb, int width, int height) override {
    const auto t0 = Clock::now();
    return counted(inner_->run(rgb, width, height), t0);
  }
  // The pipeline decodes what it reads of the frame itself, so this is the
  // time from a frame's arrival to its face result.
  FaceResult run_frame(FaceFrame& frame) override {
    const auto t0 = Clock::now();
    return counted(inner_->run_frame(frame), t0);
  }

 private:
  FaceResult counted(FaceResult r, Clock::time_point t0) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    {
      std::lock_guard lock(counts_->mutex);
      counts_->latency_ms.push_back(ms);
    }
    ++counts_->frames;
    if (r.landmarks) ++counts_->faces;
    return r;
  }
  std::unique_ptr<FacePipeline> inner_;
  std::shared_ptr<Counts> counts_;
};

// --- CPU time ---

double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct ThreadTime {
  std::string name;
  double seconds = 0;
};

// user + system time of every thread of the process, by thread id.
std::map<int, ThreadTime> thread_times() {
  static const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::map<int, ThreadTime> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) fields.push_back(f);
    if (fields.size() < 13) continue;  // fields from the state on; utime, stime are 11, 12
    ThreadTime t;
    t.name = line.substr(open + 1, close - open - 1);
    t.seconds = (std::stod(fields[11]) + std::stod(fields[12])) / tick;
    out[std::atoi(entry.path().filename().c_str())] = t;
  }
  return out;
}

// --- frames ---

const test::RgbImage& face_photo() {
  static const test::RgbImage photo = [] {
    auto decoded = test::decode_jpeg_file(TALVOR_FACE_FIXTURE);
    if (!decoded) {
      std::fprintf(stderr, "cannot read %s\n", TALVOR_FACE_FIXTURE);
      std::exit(1);
    }
    return std::move(*decoded);
  }();
  return photo;
}

test::RgbImage face_frame(int width, int height) { return test::letterbox(face_photo(), width, height); }

// The face `zoom` times nearer than in face_frame, in the frame's centre.
test::RgbImage near_face_frame(int width, int height, double zoom) {
  return test::close_up(face_photo(), width, height, zoom, test::kFixtureFaceX, test::kFixtureFaceY);
}

Bytes jpeg_of(const test::RgbImage& image) {
  return std::make_shared<const std::vector<std::uint8_t>>(
      test::encode_jpeg(image.rgb, image.width, image.height, 85));
}

// BT.601 studio range, as webcams send it; chroma from the left pixel of each pair.
Bytes yuyv_of(const test::RgbImage& image) {
  auto out = std::make_shared<std::vector<std::uint8_t>>();
  out->reserve(static_cast<std::size_t>(image.width) * image.height * 2);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; x += 2) {
      const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      const std::uint8_t* q = x + 1 < image.width ? p + 3 : p;
      const auto luma = [](const std::uint8_t* c) {
        return static_cast<std::uint8_t>(((66 * c[0] + 129 * c[1] + 25 * c[2] + 128) >> 8) + 16);
      };
      const int u = ((-38 * p[0] - 74 * p[1] + 112 * p[2] + 128) >> 8) + 128;
      const int v = ((112 * p[0] - 94 * p[1] - 18 * p[2] + 128) >> 8) + 128;
      out->insert(out->end(), {luma(p), static_cast<std::uint8_t>(u), luma(q), static_cast<std::uint8_t>(v)});
    }
  }
  return out;
}

// --- one case ---

struct Case {
  std::string name;
  std::string what;
  PixelFormat format;
  std::uint32_t width, height;
  std::uint32_t resolution;  // the controller's code: 1 = 640x480
  Bytes frame;
  bool pause = false;
};

bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto give_up = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool run_case(const Case& c, double seconds) {
  FakeCameraScript cam;
  cam.name = "Bench Cam";
  cam.modes = {{c.format, c.width, c.height, 1, 30}};
  cam.frames = {c.frame};
  cam.frame_interval = std::chrono::milliseconds(33);
  auto cameras = std::make_shared<FakeCameraSystem>(fake_script({cam}));
  auto counts = std::make_shared<Counts>();
  CaptureEnvironment env;
  env.cameras = cameras;
  env.load_face = [counts]() -> Result<std::unique_ptr<FacePipeline>> {
    pthread_setname_np(pthread_self(), "model-pool");
    auto inner = load_embedded_face_pipeline();
    pthread_setname_np(pthread_self(), "capture");
    if (!inner) return make_error(inner.error());
    counts->loaded = true;
    return std::unique_ptr<FacePipeline>(std::make_unique<CountingPipeline>(std::move(*inner), counts));
  };
  auto controller = camera_controller_new(env);
  camera_controller_set_resolution(*controller, c.resolution);
  camera_controller_set_running(*controller, true);

  // Warm: the models loaded and a second of frames behind us.
  if (!wait_for([&] { return counts->frames >= 30; }, std::chrono::seconds(120))) {
    std::fprintf(stderr, "%s: no frames (%s)\n", c.name.c_str(), camera_status_text(*controller).c_str());
    return false;
  }
  if (c.pause) {
    cameras->set_paused(0, true);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the last frame finishes
  }

  std::size_t latency0 = 0;
  {
    std::lock_guard lock(counts->mutex);
    latency0 = counts->latency_ms.size();
  }
  const auto threads0 = thread_times();
  const double cpu0 = process_cpu_seconds();
  const std::uint64_t frames0 = counts->frames, faces0 = counts->faces;
  const auto wall0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  const double cpu = process_cpu_seconds() - cpu0;
  const std::uint64_t frames = counts->frames - frames0, faces = counts->faces - faces0;
  const auto threads1 = thread_times();
  std::vector<double> latency;
  {
    std::lock_guard lock(counts->mutex);
    latency.assign(counts->latency_ms.begin() + static_cast<std::ptrdiff_t>(latency0), counts->latency_ms.end());
  }
  std::sort(latency.begin(), latency.end());
  const auto quantile = [&](double q) {
    return latency.empty() ? 0.0 : latency[std::min(latency.size() - 1, static_cast<std::size_t>(q * latency.size()))];
  };
  char load[64] = "?";
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (!std::fgets(load, sizeof load, f)) std::snprintf(load, sizeof load, "?");
    std::fclose(f);
    if (char* end = std::strchr(load, '\n')) *end = '\0';
  }

  std::printf("%s: %s, %.1f s, load average %s\n", c.name.c_str(), c.what.c_str(), wall, load);
  std::printf("  process CPU %6.2f %% of one core   %5.1f frames/s   face in %5.1f %% of frames\n",
              100 * cpu / wall, frames / wall, frames ? 100.0 * faces / frames : 0.0);
  std::printf("  CPU per frame %5.2f ms   frame to face result: median %5.2f ms, 95th percentile %5.2f ms\n",
              frames ? 1000 * cpu / frames : 0.0, quantile(0.5), quantile(0.95));
  std::vector<std::pair<double, std::string>> rows;
  for (const auto& [tid, t1] : threads1) {
    const auto it = threads0.find(tid);
    const double used = t1.seconds - (it == threads0.end() ? 0 : it->second.seconds);
    char row[96];
    std::snprintf(row, sizeof row, "    %-16s tid %-8d %6.2f %%", t1.name.c_str(), tid, 100 * used / wall);
    rows.emplace_back(used, row);
  }
  std::sort(rows.rbegin(), rows.rend());
  for (const auto& [used, row] : rows) std::printf("%s\n", row.c_str());
  std::fflush(stdout);

  camera_controller_set_running(*controller, false);
  if (!wait_for([&] { return counts->released.load(); }, std::chrono::seconds(10))) {
    std::fprintf(stderr, "%s: the capture thread did not end\n", c.name.c_str());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the thread itself returns
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20, paused_seconds = 5;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--paused-seconds" && i + 1 < argc) {
      paused_seconds = std::atof(argv[++i]);
    } else if (arg == "--case" && i + 1 < argc) {
      wanted.emplace_back(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--seconds S] [--paused-seconds S] [--case "
                   "mjpeg720-face|mjpeg720-nearer|mjpeg720-near|mjpeg720-noface|yuyv480-face|paused]...\n",
                   argv[0]);
      return 2;
    }
  }
  pthread_setname_np(pthread_self(), "bench");

  const test::RgbImage face720 = face_frame(1280, 720);
  test::RgbImage grey720{1280, 720, std::vector<std::uint8_t>(1280 * 720 * 3, 128)};
  const Bytes face_jpeg = jpeg_of(face720);
  const std::vector<Case> cases = {
      {"mjpeg720-face", "1280x720 MJPEG of the face photo at 30 fps", PixelFormat::Mjpeg, 1280, 720, 0,
       face_jpeg},
      {"mjpeg720-nearer", "1280x720 MJPEG of the face 1.5 times nearer at 30 fps", PixelFormat::Mjpeg, 1280,
       720, 0, jpeg_of(near_face_frame(1280, 720, 1.5))},
      {"mjpeg720-near", "1280x720 MJPEG of the face 2.5 times nearer at 30 fps", PixelFormat::Mjpeg, 1280, 720,
       0, jpeg_of(near_face_frame(1280, 720, 2.5))},
      {"mjpeg720-noface", "1280x720 MJPEG of a grey frame at 30 fps", PixelFormat::Mjpeg, 1280, 720, 0,
       jpeg_of(grey720)},
      {"yuyv480-face", "640x480 YUYV of the face photo at 30 fps", PixelFormat::Yuyv, 640, 480, 1,
       yuyv_of(face_frame(640, 480))},
      {"paused", "the 720p face camera paused after it warmed up", PixelFormat::Mjpeg, 1280, 720, 0, face_jpeg,
       true},
  };
  int failures = 0;
  for (const Case& c : cases) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
    if (!run_case(c, c.pause ? paused_seconds : seconds)) ++failures;
  }
  return failures ? 1 : 0;
}
