// How long the capture thread's face-model load takes (the model instances
// of the detector and the landmark model, as face_models_load makes them),
// first on a quiet machine and then beside busy loops that take every core,
// as a simulator at full load would. Prints the median, minimum and maximum
// wall time of a load and the process CPU time it used.
//   face_model_load_bench [--runs N] [--loops L]   (defaults: 9 runs, 12 loops)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "face_model_data.h"
#include "tracking/face/face_models.h"

extern char** environ;

namespace {

using namespace talvor;

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Sample {
  double wall_ms;
  double cpu_ms;
};

// Times one call of `load`; exits when it fails.
template <class Load>
Sample time_one(Load load, const char* what) {
  const double w0 = wall_seconds(), c0 = process_cpu_seconds();
  auto made = load();
  const double w1 = wall_seconds(), c1 = process_cpu_seconds();
  if (!made) {
    std::fprintf(stderr, "%s: %s\n", what, made.error().c_str());
    std::exit(1);
  }
  return {(w1 - w0) * 1000, (c1 - c0) * 1000};
}

struct Figures {
  double median, min, max;
};

Figures figures(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

void print_row(const char* label, const std::vector<Sample>& samples) {
  std::vector<double> wall, cpu;
  for (const Sample& s : samples) {
    wall.push_back(s.wall_ms);
    cpu.push_back(s.cpu_ms);
  }
  const Figures w = figures(wall), c = figures(cpu);
  std::printf("  %-22s wall median %8.1f ms (min %8.1f, max %8.1f)   cpu median %8.1f ms\n", label, w.median,
              w.min, w.max, c.median);
}

double load_average() {
  double avg[1] = {0};
  return getloadavg(avg, 1) == 1 ? avg[0] : -1;
}

void measure(const char* title, int runs) {
  std::vector<Sample> whole, detector, landmarks;
  OrtEnv* env = *process_onnx_environment().get();
  for (int i = 0; i < runs; ++i) {
    whole.push_back(time_one(face_models_load, "face models"));
    detector.push_back(time_one([&] { return OnnxModel::create(env, models::detector_onnx()); }, "detector"));
    landmarks.push_back(
        time_one([&] { return OnnxModel::create(env, models::landmark_onnx()); }, "landmark model"));
  }
  std::printf("%s (%d runs; load average now %.1f)\n", title, runs, load_average());
  print_row("face_models_load", whole);
  print_row("detector alone", detector);
  print_row("landmark model alone", landmarks);
  std::fflush(stdout);
}

// Busy loops in child processes, ended by their ids.
class BusyLoops {
 public:
  explicit BusyLoops(int count) {
    for (int i = 0; i < count; ++i) {
      pid_t pid = 0;
      char sh[] = "sh", c[] = "-c", loop[] = "while :; do :; done";
      char* argv[] = {sh, c, loop, nullptr};
      if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start a busy loop\n");
        stop();
        std::exit(1);
      }
      pids_.push_back(pid);
    }
  }
  ~BusyLoops() { stop(); }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

 private:
  void stop() {
    for (pid_t pid : pids_) kill(pid, SIGTERM);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    pids_.clear();
  }
  std::vector<pid_t> pids_;
};

int number_arg(int argc, char** argv, int& i) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "%s needs a number\n", argv[i]);
    std::exit(2);
  }
  const int v = std::atoi(argv[++i]);
  if (v < 0) {
    std::fprintf(stderr, "%s needs a number of zero or more\n", argv[i - 1]);
    std::exit(2);
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9, loops = 12;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) {
      runs = std::max(1, number_arg(argc, argv, i));
    } else if (std::strcmp(argv[i], "--loops") == 0) {
      loops = number_arg(argc, argv, i);
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--loops L]\n", argv[0]);
      return 2;
    }
  }
  std::printf("%ld cores online\n", sysconf(_SC_NPROCESSORS_ONLN));
  // The first load also makes the process-wide environment.
  const Sample first = time_one(face_models_load, "face models");
  std::printf("first load (with the environment): wall %.1f ms, cpu %.1f ms\n", first.wall_ms, first.cpu_ms);
  measure("quiet", runs);
  {
    BusyLoops busy(loops);
    const std::string title = "beside " + std::to_string(loops) + " busy loops";
    measure(title.c_str(), runs);
  }
  return 0;
}
