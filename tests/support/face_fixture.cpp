/*
 * Loads the fixture JPEG into an RgbImage with libjpeg and builds camera-sized frames from it.
 * decode_jpeg_file turns libjpeg's fatal errors into a longjmp back to one setjmp, so a bad file
 * yields nullopt. letterbox and close_up only choose a scale and a top-left offset, and place does
 * the bilinear sampling into a black frame.
 */
#include "face_fixture.h"

#include <cstdio>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <memory>

namespace talvor::test {

namespace {

// manager is the first member, so the jpeg_error_mgr pointer libjpeg passes to on_error can be
// cast back to the whole struct to reach jump.
struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back into
// decode_jpeg_file.
void on_error(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<RgbImage> decode_jpeg_file(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  jpeg_decompress_struct info{};
  ErrorExit error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = on_error;
  RgbImage image;  // declared before setjmp: nothing with a destructor is skipped
  // setjmp returns nonzero when on_error jumps back; the decompressor is then destroyed, and the
  // unique_ptr still closes the file on return.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file.get());
  jpeg_read_header(&info, TRUE);
  // Set after reading the header and before starting, so grayscale or other sources come out as 3
  // bytes a pixel, matching the buffer size.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  while (info.output_scanline < info.output_height) {
    // Each scanline is written straight into its own row of image.rgb.
    JSAMPROW row = image.rgb.data() + static_cast<size_t>(info.output_scanline) * image.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

namespace {

// `image` scaled by `scale` (bilinear) with its top left corner at (left,
// top) of a black width×height frame.
RgbImage place(const RgbImage& image, int width, int height, double scale, double left, double top) {
  RgbImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Maps the output pixel's centre back into source pixels; for example, scale 2 and left 0
      // give x 0 → sx -0.25, which is inside the -0.5 edge and is clamped to source pixel 0.
      const double sx = (x + 0.5 - left) / scale - 0.5, sy = (y + 0.5 - top) / scale - 0.5;
      if (sx < -0.5 || sy < -0.5 || sx > image.width - 0.5 || sy > image.height - 0.5) continue;
      const double cx = std::clamp(sx, 0.0, image.width - 1.0);
      const double cy = std::clamp(sy, 0.0, image.height - 1.0);
      const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
      const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
      const double fx = cx - x0, fy = cy - y0;
      for (int c = 0; c < 3; ++c) {
        const auto p = [&](int px, int py) {
          return image.rgb[(static_cast<size_t>(py) * image.width + px) * 3 + c];
        };
        const double v = (1 - fx) * (1 - fy) * p(x0, y0) + fx * (1 - fy) * p(x1, y0) +
                         (1 - fx) * fy * p(x0, y1) + fx * fy * p(x1, y1);
        out.rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>(std::lround(v));
      }
    }
  }
  return out;
}

double fit_scale(const RgbImage& image, int width, int height) {
  return std::min(static_cast<double>(width) / image.width, static_cast<double>(height) / image.height);
}

}  // namespace

RgbImage letterbox(const RgbImage& image, int width, int height) {
  const double scale = fit_scale(image, width, height);
  const double scaled_w = image.width * scale, scaled_h = image.height * scale;
  // For example, a 640×480 image in a 320×320 frame gets scale min(0.5, 0.667) = 0.5 and a size of
  // 320×240, so it starts 40 rows down with black bands above and below.
  return place(image, width, height, scale, (width - scaled_w) / 2, (height - scaled_h) / 2);
}

RgbImage close_up(const RgbImage& image, int width, int height, double zoom, double focus_x, double focus_y) {
  const double scale = zoom * fit_scale(image, width, height);
  // The offsets are chosen so that the focus point, once scaled, lands at the frame's centre.
  return place(image, width, height, scale, width / 2.0 - focus_x * scale, height / 2.0 - focus_y * scale);
}

}  // namespace talvor::test
