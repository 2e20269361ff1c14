#pragma once
// The capture thread and its controller: the thread finds and opens the
// configured webcam, loads the face models and turns every frame into the
// latest FaceSample in the shared slot; the controller (owned by the tracker
// thread) starts, stops and restarts it and reads the slot.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "native/camera_device.h"
#include "native/result.h"
#include "tracking/face/face_models.h"
#include "tracking/face_sample.h"
#include "tracking/ports.h"

namespace talvor {

// One loaded face pipeline, owned by one capture thread.
class FacePipeline {
 public:
  virtual ~FacePipeline() = default;
  virtual FaceResult run(std::span<const std::uint8_t> rgb, int width, int height) = 0;
  // The same on a frame decoded as far as it is read; by default decoded whole.
  virtual FaceResult run_frame(FaceFrame& frame) {
    const auto view = frame.full({0, 0, frame.width(), frame.height()});
    if (!view) return {};
    return run(view->rgb, view->width, view->height);
  }
};

// The embedded models through face_models_load and run_face_models.
Result<std::unique_ptr<FacePipeline>> load_embedded_face_pipeline();

// What capture threads use from outside; every member has a default.
struct CaptureEnvironment {
  std::shared_ptr<CameraSystem> cameras;  // null: the V4L2 cameras
  // Loads the face pipeline once per capture thread; null: the embedded models.
  std::function<Result<std::unique_ptr<FacePipeline>>()> load_face;
  // The monotonic clock of sample times and freshness; null: steady_clock.
  std::function<std::chrono::steady_clock::time_point()> now;
  // Reads an environment variable as text (unset or not valid UTF-8:
  // nothing); null: the process environment.
  std::function<std::optional<std::string>(const char*)> read_env;
  // Writes one whole line (with its line break); null: the standard error stream.
  std::function<void(const std::string&)> write_stderr;
  // Sees every status text as it is written (tests record them).
  std::function<void(const std::string&)> on_status;
  // A sample is fresh while younger than this.
  std::chrono::milliseconds fresh_for{400};
  // How long one wait for a frame lasts before the stop flag is looked at
  // again; the wait then goes on, so a pausing camera never ends the thread.
  std::chrono::milliseconds frame_poll{200};
};

// Fills the defaults of `env`.
CaptureEnvironment capture_environment_defaults(CaptureEnvironment env);

struct CameraController {
  std::string camera_name;
  std::shared_ptr<FaceSampleSlot> slot;
  std::shared_ptr<std::atomic<bool>> stop_flag;  // the current thread's; null when none
  std::uint32_t resolution = 0;
  bool running = false;
  std::shared_ptr<const CaptureEnvironment> env;

  CameraController() = default;
  CameraController(const CameraController&) = delete;
  CameraController& operator=(const CameraController&) = delete;
  // Releasing the controller stops its thread and leaves kind 2 in the slot.
  ~CameraController();
};

std::unique_ptr<CameraController> camera_controller_new(CaptureEnvironment env = {});
void camera_controller_set_running(CameraController& c, bool on);
void camera_controller_set_camera(CameraController& c, const std::string& name);
void camera_controller_set_resolution(CameraController& c, std::uint32_t code);
void camera_controller_restart(CameraController& c);
void camera_controller_spawn(CameraController& c);
std::string camera_status_text(const CameraController& c);
// `frames` receives the slot's count of decoded frames while running.
void read_latest_face_sample(const CameraController& c, FaceSample& sample, std::uint64_t& frames);

// The capture thread's body and its work; exposed for tests.
void camera_thread_main(std::string name, std::shared_ptr<FaceSampleSlot> slot, std::uint32_t resolution,
                        std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<const CaptureEnvironment> env);
std::optional<std::string> camera_face_thread(const std::string& name, FaceSampleSlot& slot,
                                              std::uint32_t resolution, const std::atomic<bool>& stop,
                                              const CaptureEnvironment& env);

// The tracker's camera port over a controller.
class CameraControllerPort final : public CameraControlPort {
 public:
  explicit CameraControllerPort(CaptureEnvironment env = {});
  void set_running(bool on) override;
  void set_camera(const std::string& name) override;
  void set_resolution(std::int32_t code) override;
  void restart() override;
  std::string status_text() override;
  void read_latest_face_sample(FaceSample& sample, std::uint64_t& frames) override;
  CameraController& controller() { return *controller_; }

 private:
  std::unique_ptr<CameraController> controller_;
};

}  // namespace talvor
