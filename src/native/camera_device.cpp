#include "native/camera_device.h"

#include <thread>

namespace talvor {

namespace {

struct FormatName {
  PixelFormat format;
  std::string_view name;
};

constexpr FormatName kFormatNames[] = {
    {PixelFormat::Mjpeg, "MJPG"}, {PixelFormat::Yuyv, "YUYV"}, {PixelFormat::Nv12, "NV12"},
    {PixelFormat::Rgb24, "RGB3"}, {PixelFormat::Bgr24, "BGR3"}, {PixelFormat::Grey, "GREY"},
    {PixelFormat::Other, "other"},
};

}  // namespace

std::string_view pixel_format_name(PixelFormat format) {
  for (const auto& entry : kFormatNames) {
    if (entry.format == format) return entry.name;
  }
  return "other";
}

Result<PixelFormat> pixel_format_parse(std::string_view name) {
  for (const auto& entry : kFormatNames) {
    if (entry.name == name && entry.format != PixelFormat::Other) return entry.format;
  }
  return make_error("unknown pixel format \"" + std::string(name) + "\"");
}

Result<void> retry_while_busy(const std::function<std::string(bool& busy)>& attempt,
                              const CameraTimings& timings) {
  const auto deadline = std::chrono::steady_clock::now() + timings.busy_retry_for;
  for (;;) {
    bool busy = false;
    std::string error = attempt(busy);
    if (error.empty()) return {};
    if (!busy || std::chrono::steady_clock::now() >= deadline) return make_error(std::move(error));
    std::this_thread::sleep_for(timings.busy_retry_step);
  }
}

}  // namespace talvor
