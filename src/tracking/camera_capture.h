#pragma once
// Opening a camera with one capture request, and waiting for its frames.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "native/camera_device.h"
#include "native/result.h"
#include "tracking/capture_format.h"

namespace talvor {

// Opens camera `index` and sets the mode `request` picks among the formats in
// `decodable`. The stream is not started yet (CameraDevice::start).
Result<std::unique_ptr<CameraDevice>> camera_open(CameraSystem& system, std::uint32_t index,
                                                  const CaptureRequest& request,
                                                  std::span<const PixelFormat> decodable);

// Blocks until the next frame arrives, waking every `poll` to ask `stop`.
// true: a frame is in `frame`; false: `stop` said to stop first.
Result<bool> camera_wait_frame(CameraDevice& device, RawFrame& frame, std::chrono::milliseconds poll,
                               const std::function<bool()>& stop);

}  // namespace talvor
