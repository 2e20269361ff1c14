#include "tracking/camera_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "crash/crash_markers.h"
#include "native/camera_v4l2.h"
#include "tracking/camera_capture.h"
#include "tracking/camera_lists.h"
#include "tracking/capture_format.h"
#include "tracking/frame_decode.h"
#include "tracking/process_env.h"
#include "tracking/thread_spawn.h"

namespace talvor {

namespace {

class EmbeddedFacePipeline final : public FacePipeline {
 public:
  explicit EmbeddedFacePipeline(FaceModels models) : models_(std::move(models)) {}
  FaceResult run(std::span<const std::uint8_t> rgb, int width, int height) override {
    return run_face_models(models_, rgb, width, height);
  }
  FaceResult run_frame(FaceFrame& frame) override { return run_face_models(models_, frame); }

 private:
  FaceModels models_;
};

void set_status(FaceSampleSlot& slot, const CaptureEnvironment& env, const std::string& text) {
  {
    std::lock_guard lk(slot.mutex);
    slot.status = text;
  }
  if (env.on_status) env.on_status(text);
}

void set_no_sample(FaceSampleSlot& slot) {
  std::lock_guard lk(slot.mutex);
  slot.sample.kind = 2;
}

// Yaw about y, pitch about x, roll about z (R = Ry * Rx * Rz), in degrees.
void euler_degrees(const std::array<float, 4>& q, double& yaw, double& pitch, double& roll) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  const double m02 = 2 * (x * z + w * y), m22 = 1 - 2 * (x * x + y * y);
  const double m12 = 2 * (y * z - w * x);
  const double m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  yaw = std::atan2(m02, m22) * kDeg;
  pitch = std::asin(std::clamp(-m12, -1.0, 1.0)) * kDeg;
  roll = std::atan2(m10, m11) * kDeg;
}

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Blendshape positions of the ten eye values, in FaceSample's field order.
constexpr std::size_t kEyeBlendshapes[10] = {9, 10, 13, 15, 14, 16, 17, 18, 11, 12};

EyeValues eye_values(const FaceResult& r) {
  float v[10];
  for (std::size_t i = 0; i < 10; ++i) v[i] = r.blendshapes[kEyeBlendshapes[i]];
  return EyeValues{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
}

}  // namespace

Result<std::unique_ptr<FacePipeline>> load_embedded_face_pipeline() {
  auto models = face_models_load();
  if (!models) return make_error(models.error());
  return std::unique_ptr<FacePipeline>(std::make_unique<EmbeddedFacePipeline>(std::move(*models)));
}

CaptureEnvironment capture_environment_defaults(CaptureEnvironment env) {
  if (!env.cameras) env.cameras = make_v4l2_camera_system();
  if (!env.load_face) env.load_face = load_embedded_face_pipeline;
  if (!env.now) env.now = steady_now;
  if (!env.read_env) env.read_env = read_env_text;
  if (!env.write_stderr) {
    env.write_stderr = [](const std::string& line) {
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
    };
  }
  return env;
}

std::optional<std::string> camera_face_thread(const std::string& name, FaceSampleSlot& slot,
                                              std::uint32_t resolution, const std::atomic<bool>& stop,
                                              const CaptureEnvironment& env) {
  set_status(slot, env, "looking for cameras…");
  const auto cameras = camera_list_devices(*env.cameras);
  if (cameras.empty()) return "no camera found (or camera access was denied)";
  CameraEntry chosen = cameras.front();
  if (!name.empty()) {
    for (const auto& c : cameras) {
      if (c.name == name) {
        chosen = c;
        break;
      }
    }
  }

  set_status(slot, env, "opening " + chosen.name + "…");
  std::unique_ptr<CameraDevice> device;
  {
    auto marker = crash_marker_begin("opening camera " + chosen.name);
    std::string last_error;
    for (const auto& candidate : capture_candidates(resolution)) {
      auto opened = camera_open(*env.cameras, chosen.index, candidate, kDecodableFormats);
      if (!opened) {
        last_error = opened.error();
        continue;
      }
      auto started = (*opened)->start();
      if (!started) {
        last_error = started.error();
        continue;  // the camera is released here
      }
      device = std::move(*opened);
      break;
    }
    if (!device) return "open " + chosen.name + ": " + last_error;
  }

  set_status(slot, env, "camera: " + chosen.name);
  set_status(slot, env, "camera: " + chosen.name + " (loading face model…)");
  std::unique_ptr<FacePipeline> face;
  {
    auto marker = crash_marker_begin("loading the face model");
    auto loaded = env.load_face();
    if (!loaded) return loaded.error();
    face = std::move(*loaded);
  }
  set_status(slot, env, "camera: " + chosen.name);

  const bool debug = env.read_env("TLVR_DEBUG").has_value();
  auto window_start = env.now();
  std::uint32_t frames = 0, faces = 0;
  double model_seconds = 0;

  RawFrame raw;
  CameraFrame frame;
  const std::function<bool()> stopped = [&] { return stop.load(); };
  for (;;) {
    if (stop.load()) {
      (void)device->stop();
      return std::nullopt;
    }
    auto got = camera_wait_frame(*device, raw, env.frame_poll, stopped);
    if (!got) return "read: " + got.error();
    if (!*got) continue;  // stopped while waiting
    // An MJPEG frame is only decoded as far as the pipeline reads it; the
    // decoding it does is not model time, and its failure ends the thread.
    if (auto decoded = frame.start(raw); !decoded) return "decode: " + decoded.error();

    const auto t0 = std::chrono::steady_clock::now();
    FaceResult result;
    try {
      result = face->run_frame(frame);
    } catch (...) {
      result = FaceResult{};  // a failing pipeline counts as a frame without a face
    }
    if (!frame.error().empty()) return "decode: " + frame.error();
    model_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() -
                     frame.decode_seconds();
    const bool has_face = result.landmarks.has_value();
    ++frames;
    if (has_face) ++faces;

    const auto now = env.now();
    if (debug && now - window_start >= std::chrono::seconds(1)) {
      double yaw = 0, pitch = 0, roll = 0;
      std::array<float, 3> t{};
      if (has_face) {
        euler_degrees(result.rotation, yaw, pitch, roll);
        t = result.translation;
      }
      env.write_stderr("[camera] " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " " +
                       std::to_string(frames) + " fps, face in " + std::to_string(faces) + ", " +
                       fixed(model_seconds * 1000 / frames, 0) + " ms/frame, yaw " + fixed(yaw, 1) + " pitch " +
                       fixed(pitch, 1) + " roll " + fixed(roll, 1) + ", pos cm x " + fixed(t[0] * 100.0, 1) +
                       " y " + fixed(t[1] * 100.0, 1) + " z " + fixed(t[2] * 100.0, 1) + "\n");
      window_start = now;
      frames = faces = 0;
      model_seconds = 0;
    }

    std::lock_guard lk(slot.mutex);
    // A stop raised while this frame ran: the controller has already marked
    // the slot empty under this lock, and a sample written now would read as
    // fresh from a camera that is stopped.
    if (stop.load()) continue;
    ++slot.frame_count;
    if (has_face) {
      const auto& q = result.rotation;
      slot.sample_time = now;
      slot.sample.rotation = Quat{q[0], -q[1], -q[2], q[3]};
      slot.sample.kind = 1;
      slot.sample.eyes = eye_values(result);
      slot.sample.translation = Vec3{-result.translation[0], result.translation[1], result.translation[2]};
      slot.sample.has_face = 1;
      slot.sample.low_confidence = result.score < 0.7f ? 1 : 0;
    } else {
      slot.sample.kind = 2;
    }
  }
}

void camera_thread_main(std::string name, std::shared_ptr<FaceSampleSlot> slot, std::uint32_t resolution,
                        std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<const CaptureEnvironment> env) {
  if (auto error = camera_face_thread(name, *slot, resolution, *stop, *env)) {
    env->write_stderr("[camera] " + *error + "\n");
    set_status(*slot, *env, *error);
  }
  set_no_sample(*slot);
}

CameraController::~CameraController() {
  if (stop_flag) stop_flag->store(true);
  if (slot) set_no_sample(*slot);
}

std::unique_ptr<CameraController> camera_controller_new(CaptureEnvironment env) {
  auto c = std::make_unique<CameraController>();
  c->slot = std::make_shared<FaceSampleSlot>();
  c->env = std::make_shared<const CaptureEnvironment>(capture_environment_defaults(std::move(env)));
  return c;
}

void camera_controller_spawn(CameraController& c) {
  // Every caller has raised the previous flag already.
  c.stop_flag = std::make_shared<std::atomic<bool>>(false);
  spawn_detached([name = c.camera_name, slot = c.slot, resolution = c.resolution, stop = c.stop_flag,
                  env = c.env]() mutable {
    camera_thread_main(std::move(name), std::move(slot), resolution, std::move(stop), std::move(env));
  });
}

namespace {

void stop_and_respawn(CameraController& c) {
  if (c.stop_flag) c.stop_flag->store(true);
  set_no_sample(*c.slot);
  camera_controller_spawn(c);
}

}  // namespace

void camera_controller_set_running(CameraController& c, bool on) {
  if (on == c.running) return;
  c.running = on;
  if (on) {
    camera_controller_spawn(c);
    return;
  }
  if (c.stop_flag) c.stop_flag->store(true);
  c.stop_flag.reset();
  set_no_sample(*c.slot);
}

void camera_controller_set_camera(CameraController& c, const std::string& name) {
  if (name == c.camera_name) return;
  c.camera_name = name;
  if (c.running) stop_and_respawn(c);
}

void camera_controller_set_resolution(CameraController& c, std::uint32_t code) {
  if (code == c.resolution) return;
  c.resolution = code;
  if (c.running) stop_and_respawn(c);
}

void camera_controller_restart(CameraController& c) {
  if (c.running) stop_and_respawn(c);
}

std::string camera_status_text(const CameraController& c) {
  std::lock_guard lk(c.slot->mutex);
  return c.slot->status;
}

void read_latest_face_sample(const CameraController& c, FaceSample& sample, std::uint64_t& frames) {
  if (!c.running) {
    sample.kind = 2;
    return;
  }
  const auto now = c.env->now();
  std::lock_guard lk(c.slot->mutex);
  frames = c.slot->frame_count;
  const auto& slot = *c.slot;
  if (slot.sample.kind == 2 || !slot.sample_time || now - *slot.sample_time >= c.env->fresh_for) {
    sample.rotation = Quat{0, 0, 0, 1};
    sample.kind = 0;
    sample.translation = Vec3{0, 0, 0};
    sample.has_face = 0;
    sample.low_confidence = 0;
    return;  // the eye values keep the caller's
  }
  sample = slot.sample;
}

CameraControllerPort::CameraControllerPort(CaptureEnvironment env)
    : controller_(camera_controller_new(std::move(env))) {}
void CameraControllerPort::set_running(bool on) { camera_controller_set_running(*controller_, on); }
void CameraControllerPort::set_camera(const std::string& name) { camera_controller_set_camera(*controller_, name); }
void CameraControllerPort::set_resolution(std::int32_t code) {
  camera_controller_set_resolution(*controller_, static_cast<std::uint32_t>(code));
}
void CameraControllerPort::restart() { camera_controller_restart(*controller_); }
std::string CameraControllerPort::status_text() { return camera_status_text(*controller_); }
void CameraControllerPort::read_latest_face_sample(FaceSample& sample, std::uint64_t& frames) {
  talvor::read_latest_face_sample(*controller_, sample, frames);
}

}  // namespace talvor
