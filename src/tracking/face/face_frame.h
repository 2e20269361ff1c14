#pragma once
// A camera frame as the face pipeline reads it: the whole frame at a reduced
// size for the detector, and only the pixels around the face region, at full
// size or, for a face much larger than the landmark crop, reduced. A frame
// that can be decoded in parts (MJPEG) then costs a fraction of a whole
// decode; a frame already in memory simply hands out its pixels.
#include <cstdint>
#include <optional>
#include <span>

#include "tracking/face/face_geometry.h"

namespace talvor {

// 8-bit RGB, row-major, three bytes a pixel.
struct FrameView {
  std::span<const uint8_t> rgb;
  int width = 0;
  int height = 0;
};

class FaceFrame {
 public:
  virtual ~FaceFrame() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The frame at full size whose pixels inside `area` are the camera's; the
  // others may hold anything. Nothing when the frame cannot be decoded.
  virtual std::optional<FrameView> full(const PixelArea& area) = 0;
  // The whole frame made smaller, its longer side still at least `min_side`
  // pixels; nothing when it has no cheaper form than full().
  virtual std::optional<FrameView> reduced(int min_side) {
    (void)min_side;
    return std::nullopt;
  }
  // The frame at 1/`denominator` of its size (2, 4 or 8; a fraction of a
  // pixel rounds up) whose pixels inside `area`, in that size's pixels, are
  // the camera's; nothing when it has no such cheaper form or cannot be
  // decoded.
  virtual std::optional<FrameView> reduced_part(const PixelArea& area, int denominator) {
    (void)area;
    (void)denominator;
    return std::nullopt;
  }
};

// A frame already decoded into memory.
class RgbFaceFrame final : public FaceFrame {
 public:
  RgbFaceFrame(std::span<const uint8_t> rgb, int width, int height) : view_{rgb, width, height} {}
  int width() const override { return view_.width; }
  int height() const override { return view_.height; }
  std::optional<FrameView> full(const PixelArea&) override { return view_; }

 private:
  FrameView view_;
};

}  // namespace talvor
