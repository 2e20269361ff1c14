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

// A nearer view: the image `zoom` times the letterbox's size, with the point
// (focus_x, focus_y) of the image at the frame's centre.
RgbImage close_up(const RgbImage& image, int width, int height, double zoom, double focus_x, double focus_y);

// Where the fixture photo's face is, in its own pixels, for close_up.
inline constexpr double kFixtureFaceX = 268, kFixtureFaceY = 242;

}  // namespace talvor::test
