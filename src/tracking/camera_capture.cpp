#include "tracking/camera_capture.h"

namespace talvor {

Result<std::unique_ptr<CameraDevice>> camera_open(CameraSystem& system, std::uint32_t index,
                                                  const CaptureRequest& request,
                                                  std::span<const PixelFormat> decodable) {
  auto device = system.open(index);
  if (!device) return make_error(device.error());
  auto modes = (*device)->modes();
  if (!modes) return make_error(modes.error());
  const auto mode = choose_mode(*modes, request, decodable);
  if (!mode) return make_error("the camera offers no " + request.describe());
  auto set = (*device)->configure(*mode);
  if (!set) return make_error(set.error());
  return std::move(*device);
}

Result<bool> camera_wait_frame(CameraDevice& device, RawFrame& frame, std::chrono::milliseconds poll,
                               const std::function<bool()>& stop) {
  for (;;) {
    if (stop && stop()) return false;
    auto got = device.read_frame(frame, poll);
    if (!got) return make_error(got.error());
    if (*got) return true;
  }
}

}  // namespace talvor
