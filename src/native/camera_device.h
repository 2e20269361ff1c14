#pragma once
// Webcams: listing, the modes a camera offers, and frame capture. The Linux
// implementation sits on V4L2 (camera_v4l2.h); a file-backed fake
// (camera_fake.h) stands in for tests and for machines without a webcam.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "native/result.h"

namespace talvor {

enum class PixelFormat : std::uint8_t { Mjpeg, Yuyv, Nv12, Rgb24, Bgr24, Grey, Other };

// Short name used in texts ("MJPG", "YUYV", ...); parse is its inverse.
std::string_view pixel_format_name(PixelFormat format);
Result<PixelFormat> pixel_format_parse(std::string_view name);

struct CameraDeviceInfo {
  std::string name;     // human-readable card name
  std::uint32_t index;  // N of /dev/videoN on Linux
};

// One capture mode: a pixel format at one size and one frame interval.
struct CameraMode {
  PixelFormat format = PixelFormat::Other;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Seconds per frame as a fraction; rate is denominator / numerator.
  std::uint32_t interval_num = 1;
  std::uint32_t interval_den = 30;

  double fps() const {
    return interval_num == 0 ? 0.0 : static_cast<double>(interval_den) / interval_num;
  }
  bool operator==(const CameraMode&) const = default;
};

// One captured frame as the camera delivered it. `stride` is the length of
// one row of the first plane in bytes (0 for compressed formats).
struct RawFrame {
  PixelFormat format = PixelFormat::Other;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t stride = 0;
  std::vector<std::uint8_t> data;
};

struct CameraTimings {
  // How long opening and configuring keep retrying while another handle
  // still streams from the same camera (an old capture thread winding down).
  std::chrono::milliseconds busy_retry_for{2000};
  std::chrono::milliseconds busy_retry_step{50};
};

// An opened camera. Not thread-safe: one thread uses it at a time.
class CameraDevice {
 public:
  virtual ~CameraDevice() = default;
  // Every mode the camera offers, in the order the camera lists them.
  virtual Result<std::vector<CameraMode>> modes() = 0;
  // Selects the mode; the camera may adjust the size (the adjusted mode is
  // returned). Fails when the camera refuses the pixel format.
  virtual Result<CameraMode> configure(const CameraMode& mode) = 0;
  // Starts streaming in the configured mode.
  virtual Result<void> start() = 0;
  // Waits at most `wait` for the next frame and copies it into `frame`.
  // true: a frame arrived; false: none within `wait` (the camera may only be
  // pausing); an error: the camera failed or is gone.
  virtual Result<bool> read_frame(RawFrame& frame, std::chrono::milliseconds wait) = 0;
  // Stops streaming; harmless when not streaming. Destruction stops too.
  virtual Result<void> stop() = 0;
};

class CameraSystem {
 public:
  virtual ~CameraSystem() = default;
  virtual Result<std::vector<CameraDeviceInfo>> list_devices() = 0;
  virtual Result<std::unique_ptr<CameraDevice>> open(std::uint32_t index) = 0;
};

// Retries `attempt` while it reports the camera busy, for at most
// `timings.busy_retry_for`. `attempt` returns an empty text on success, the
// error text otherwise, and sets `busy` when the failure was "busy".
Result<void> retry_while_busy(const std::function<std::string(bool& busy)>& attempt,
                              const CameraTimings& timings);

}  // namespace talvor
