#pragma once
// Camera frames to packed 8-bit RGB (three bytes a pixel, rows top to bottom).
#include <cstdint>
#include <span>
#include <vector>

#include "native/camera_device.h"
#include "native/result.h"

namespace talvor {

struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3
};

// The source formats frames can be decoded from, in order of preference.
inline constexpr PixelFormat kDecodableFormats[] = {PixelFormat::Mjpeg, PixelFormat::Yuyv, PixelFormat::Nv12,
                                                    PixelFormat::Rgb24, PixelFormat::Bgr24};
bool is_decodable(PixelFormat format);

// Decodes `frame` into `out`, reusing its buffer. A libjpeg failure gives an
// error starting "libjpeg fatal error: "; libjpeg's warnings (a truncated
// frame, say) are not errors. A frame shorter than its format needs fails.
Result<void> decode_frame(const RawFrame& frame, RgbImage& out);

// The single converters, for callers that know their format.
Result<void> decode_mjpeg(std::span<const std::uint8_t> jpeg, RgbImage& out);
Result<void> yuyv_to_rgb(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, RgbImage& out);
Result<void> nv12_to_rgb(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, RgbImage& out);

}  // namespace talvor
