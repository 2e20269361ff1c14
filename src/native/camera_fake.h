#pragma once
// A scripted camera system: cameras with listed modes whose frames come from
// files (JPEG for MJPEG modes, raw bytes for the others), with failures,
// delays, pauses and unplugging on demand. Streaming is exclusive per camera,
// as on a real device: while one handle streams, configuring or starting
// another one reports the camera busy (retried like a real one).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "native/camera_device.h"

namespace talvor {

enum class FakeAfterLast { Loop, Stall, Vanish };

struct FakeCameraScript {
  std::string name;
  std::uint32_t index = 0;
  std::vector<CameraMode> modes;
  // Each frame's bytes, delivered in turn in whatever mode is configured.
  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> frames;
  FakeAfterLast after_last = FakeAfterLast::Loop;
  std::chrono::milliseconds frame_interval{0};  // 0: as fast as they are read
  std::string open_error;                       // non-empty: open fails with it
  std::vector<PixelFormat> refused_formats;     // configure fails for these
  std::string start_error;                      // non-empty: start fails with it
  int read_error_after = -1;                    // >= 0: reads fail after that many frames
  bool exclusive = true;
};

struct FakeCameraSystemScript {
  std::vector<FakeCameraScript> cameras;
  std::string list_error;  // non-empty: listing fails with it
};

inline FakeCameraSystemScript fake_script(std::vector<FakeCameraScript> cameras, std::string list_error = {}) {
  FakeCameraSystemScript script;
  script.cameras = std::move(cameras);
  script.list_error = std::move(list_error);
  return script;
}

// Reads a file's bytes as one fake frame.
Result<std::shared_ptr<const std::vector<std::uint8_t>>> fake_frame_from_file(
    const std::filesystem::path& path);

class FakeCameraSystem final : public CameraSystem {
 public:
  explicit FakeCameraSystem(FakeCameraSystemScript script, CameraTimings timings = {});
  ~FakeCameraSystem() override;

  Result<std::vector<CameraDeviceInfo>> list_devices() override;
  Result<std::unique_ptr<CameraDevice>> open(std::uint32_t index) override;

  // Called inside list_devices and open (before they answer), for tests that
  // look at the world while the step runs. Set them before any use.
  void set_on_list(std::function<void()> hook);
  void set_on_open(std::function<void(std::uint32_t index)> hook);

  // Control while running, by device index.
  void set_paused(std::uint32_t index, bool paused);  // a paused camera delivers nothing
  void unplug(std::uint32_t index);                   // reads fail, opening fails
  void set_frames(std::uint32_t index,
                  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> frames);

  // What happened so far.
  int list_count() const;
  int open_count(std::uint32_t index) const;
  std::uint64_t frames_delivered(std::uint32_t index) const;
  bool streaming(std::uint32_t index) const;
  int waiting_reads(std::uint32_t index) const;  // reads blocked waiting for a frame now

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Loads a script from a JSON file:
// {"list_error": "...", "cameras": [{"name": "Desk Cam", "index": 0,
//   "modes": [{"format": "MJPG", "width": 1280, "height": 720, "fps": 30}],
//   "frames": ["face.jpg"], "frame_interval_ms": 33,
//   "after_last": "loop" | "stall" | "vanish", "open_error": "...",
//   "refuse": ["YUYV"], "start_error": "...", "read_error_after": 10,
//   "exclusive": true}]}
// Frame paths are relative to the script's folder.
Result<FakeCameraSystemScript> fake_camera_script_load(const std::filesystem::path& path);

}  // namespace talvor
