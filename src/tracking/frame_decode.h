#pragma once
// Camera frames to packed 8-bit RGB (three bytes a pixel, rows top to bottom).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "native/camera_device.h"
#include "native/result.h"
#include "tracking/face/face_frame.h"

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

// A JPEG decoder kept from frame to frame, so that a frame's header is read
// once for its first decode and the buffers stay. A libjpeg failure leaves it
// ready for the next frame. Each frame is read as a fresh decoder would read
// it: Huffman tables it leaves out are the standard ones (as in MJPEG), never
// an earlier frame's.
class MjpegDecoder {
 public:
  MjpegDecoder();
  ~MjpegDecoder();
  MjpegDecoder(const MjpegDecoder&) = delete;
  MjpegDecoder& operator=(const MjpegDecoder&) = delete;

  // Reads the header of the next frame, whose bytes must stay unchanged
  // until the next start: its width and height.
  Result<std::array<std::uint32_t, 2>> start(std::span<const std::uint8_t> jpeg);
  // The whole frame at 1/`denominator` of its size (1, 2, 4 or 8; a
  // fraction of a pixel rounds up), through libjpeg's own scaling.
  Result<void> whole(unsigned denominator, RgbImage& out);
  // Only `area` of the frame (and a column either side) at 1/`denominator`
  // of its size, `area` in that size's pixels: `out` takes that size, its
  // pixels inside the area are whole()'s, the others stay as they were (zero
  // where `out` grew). Where crops() is false the area's rows are decoded
  // across the whole width.
  Result<void> area(const PixelArea& area, unsigned denominator, RgbImage& out);
  // Whether area() at 1/`denominator` decodes only the area's columns of the
  // started frame: libjpeg cannot crop every chroma layout at reduced sizes.
  bool crops(unsigned denominator) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The single converters, for callers that know their format; the MJPEG ones
// each use a decoder of their own.
Result<void> decode_mjpeg(std::span<const std::uint8_t> jpeg, RgbImage& out);
// MjpegDecoder::whole.
Result<void> decode_mjpeg_reduced(std::span<const std::uint8_t> jpeg, unsigned denominator, RgbImage& out);
// MjpegDecoder::area.
Result<void> decode_mjpeg_area(std::span<const std::uint8_t> jpeg, const PixelArea& area, RgbImage& out,
                               unsigned denominator = 1);
Result<void> yuyv_to_rgb(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, RgbImage& out);
Result<void> nv12_to_rgb(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, RgbImage& out);

// The capture thread's frames as the face pipeline reads them. An MJPEG
// frame is decoded only as far as it is read (the whole frame reduced for the
// detector, the area around the face at full or reduced size); other formats
// are converted whole when the frame comes. Buffers and the JPEG decoder
// are kept from frame to frame.
class CameraFrame final : public FaceFrame {
 public:
  // Takes the next frame, which must stay unchanged until the next start:
  // reads an MJPEG header, converts any other format.
  Result<void> start(const RawFrame& frame);
  int width() const override { return static_cast<int>(width_); }
  int height() const override { return static_cast<int>(height_); }
  std::optional<FrameView> full(const PixelArea& area) override;
  std::optional<FrameView> reduced(int min_side) override;
  std::optional<FrameView> reduced_part(const PixelArea& area, int denominator) override;
  // Why a read failed since start(); empty when none did.
  const std::string& error() const { return error_; }
  // Seconds the reads spent decoding since start().
  double decode_seconds() const { return decode_seconds_; }

 private:
  // Runs one decode, adding its time and keeping its failure; false on failure.
  template <typename Decode>
  bool timed(const Decode& decode);

  const RawFrame* raw_ = nullptr;
  bool mjpeg_ = false;
  std::uint32_t width_ = 0, height_ = 0;
  MjpegDecoder jpeg_;
  RgbImage full_;
  RgbImage reduced_;
  RgbImage part_;
  std::optional<PixelArea> decoded_;  // the part of full_ that holds this frame
  std::string error_;
  double decode_seconds_ = 0;
};

}  // namespace talvor
