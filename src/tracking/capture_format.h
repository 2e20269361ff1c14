#pragma once
// Which of a camera's modes to capture in: the requests tried in turn when a
// camera is opened, and how one request picks a mode from the camera's list.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "native/camera_device.h"

namespace talvor {

struct CaptureRequest {
  enum class Kind {
    Closest,           // the size closest to width x height at 30 a second, in `format`
    HighestRate,       // the highest rate; at that rate the largest size
    ExactHighestRate,  // exactly width x height, at the highest rate
  };
  Kind kind = Kind::Closest;
  PixelFormat format = PixelFormat::Mjpeg;  // Closest only
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  std::string describe() const;  // for error texts
};

// Resolution code 1 is 640x480, every other code 1280x720.
struct FrameSize {
  std::uint32_t width;
  std::uint32_t height;
};
FrameSize capture_size(std::uint32_t resolution_code);

// The five requests the capture thread tries, in order.
std::vector<CaptureRequest> capture_candidates(std::uint32_t resolution_code);
// The three requests a preview grab tries, in order.
std::vector<CaptureRequest> preview_requests();

// The mode `request` picks among `modes`, considering only the pixel formats
// in `decodable` (the capture layer can deliver nothing else). Nothing when
// no mode fits.
std::optional<CameraMode> choose_mode(std::span<const CameraMode> modes, const CaptureRequest& request,
                                      std::span<const PixelFormat> decodable);

}  // namespace talvor
