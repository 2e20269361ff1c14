#pragma once
// The real face photo as an RGB frame: decoded with libjpeg and letterboxed
// into a camera-sized frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvor::test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel
};

// The image of a JPEG file, or none when it cannot be read or decoded.
std::optional<RgbImage> decode_jpeg_file(const std::string& path);

// The image scaled to fit a width×height frame (bilinear), centred, with black
// bands on the sides it does not fill.
RgbImage letterbox(const RgbImage& image, int width, int height);

}  // namespace talvor::test
