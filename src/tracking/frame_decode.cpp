#include "tracking/frame_decode.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

namespace talvor {

namespace {

// Larger than any webcam frame; a header claiming more is refused rather
// than allocated.
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpeg_fail(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings (a truncated frame, corrupt data that libjpeg works around) and
// trace messages are not failures: the frame decodes as well as it can.
void jpeg_quiet(j_common_ptr, int) {}

// The functions below only touch plain C data, so jumping out of libjpeg back
// into them skips no destructor. After a failure the object is reset, ready
// for the next frame.

// A fresh decompress object in place of whatever `cinfo` held. Setting one up
// allocates, and a failure there is reported like any other: the object is
// then left destroyed.
bool jpeg_fresh(jpeg_decompress_struct* cinfo, JpegErrors* errors) {
  if (setjmp(errors->jump)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_destroy_decompress(cinfo);
  jpeg_create_decompress(cinfo);
  return true;
}

// Reads the header of `data` (when `read_header`) and sets the output size.
bool jpeg_begin(jpeg_decompress_struct* cinfo, JpegErrors* errors, const std::uint8_t* data, std::size_t size,
                bool read_header, unsigned denominator) {
  if (setjmp(errors->jump)) {
    jpeg_abort_decompress(cinfo);
    return false;
  }
  if (read_header) {
    jpeg_abort_decompress(cinfo);  // whatever the last frame left
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
  }
  cinfo->out_color_space = JCS_RGB;
  cinfo->scale_num = 1;
  cinfo->scale_denom = denominator;
  jpeg_calc_output_dimensions(cinfo);
  return true;
}

bool jpeg_rows(jpeg_decompress_struct* cinfo, JpegErrors* errors, std::uint8_t* out, std::size_t row_bytes) {
  if (setjmp(errors->jump)) {
    jpeg_abort_decompress(cinfo);
    return false;
  }
  jpeg_start_decompress(cinfo);
  JSAMPROW rows[16];
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION n = std::min<JDIMENSION>(16, cinfo->output_height - cinfo->output_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = out + (cinfo->output_scanline + i) * row_bytes;
    jpeg_read_scanlines(cinfo, rows, n);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

// Columns [x0, x1) of rows [y0, y1) into a whole-frame buffer: the rows above
// are skipped, the columns either side cropped (when `crop`, else the rows
// come out whole), and the rows below never decoded. The crop starts at a
// block boundary, so a few more columns come out.
bool jpeg_area_rows(jpeg_decompress_struct* cinfo, JpegErrors* errors, std::uint8_t* out, std::size_t row_bytes,
                    JDIMENSION x0, JDIMENSION x1, JDIMENSION y0, JDIMENSION y1, bool crop) {
  if (setjmp(errors->jump)) {
    jpeg_abort_decompress(cinfo);
    return false;
  }
  jpeg_start_decompress(cinfo);
  JDIMENSION x = crop ? x0 : 0, width = crop ? x1 - x0 : cinfo->output_width;
  if (width < cinfo->output_width) jpeg_crop_scanline(cinfo, &x, &width);
  if (y0 > 0) jpeg_skip_scanlines(cinfo, y0);
  JSAMPROW rows[16];
  while (cinfo->output_scanline < y1) {
    const JDIMENSION n = std::min<JDIMENSION>(16, y1 - cinfo->output_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = out + (cinfo->output_scanline + i) * row_bytes + x * 3;
    jpeg_read_scanlines(cinfo, rows, n);
  }
  if (cinfo->output_scanline < cinfo->output_height) {
    jpeg_abort_decompress(cinfo);
  } else {
    jpeg_finish_decompress(cinfo);
  }
  return true;
}

Result<void> check_size(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return make_error("the frame has no pixels");
  if (static_cast<std::uint64_t>(width) * height > kMaxPixels) {
    return make_error("the frame is too large (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  }
  return {};
}

Result<void> check_length(std::size_t have, std::uint64_t need) {
  if (have < need) {
    return make_error("the frame is too short (" + std::to_string(have) + " bytes, " + std::to_string(need) +
                      " needed)");
  }
  return {};
}

// The stride to use for rows of `row` bytes (0 means packed rows), after
// checking the size.
Result<std::uint32_t> row_stride(std::uint32_t width, std::uint32_t height, std::size_t row, std::uint32_t stride) {
  if (auto ok = check_size(width, height); !ok) return make_error(ok.error());
  if (stride == 0) stride = static_cast<std::uint32_t>(row);
  if (stride < row) return make_error("the frame's rows are shorter than its width");
  // libyuv takes sizes and strides as int (a negative stride would flip the image).
  if (stride > static_cast<std::uint32_t>(INT_MAX) / 4) return make_error("the frame's rows are too long");
  return stride;
}

void prepare(RgbImage& out, std::uint32_t width, std::uint32_t height) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height * 3);
}

Result<void> packed_rgb(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                        std::uint32_t stride, bool swap, RgbImage& out) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  auto rs = row_stride(width, height, row, stride);
  if (!rs) return make_error(rs.error());
  stride = *rs;
  if (auto ok = check_length(data.size(), static_cast<std::uint64_t>(stride) * (height - 1) + row); !ok) return ok;
  prepare(out, width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = data.data() + static_cast<std::size_t>(y) * stride;
    std::uint8_t* dst = out.pixels.data() + y * row;
    if (!swap) {
      std::memcpy(dst, src, row);
      continue;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return {};
}

}  // namespace

bool is_decodable(PixelFormat format) {
  return std::find(std::begin(kDecodableFormats), std::end(kDecodableFormats), format) !=
         std::end(kDecodableFormats);
}

namespace {

// Columns decoded beyond each side of an asked-for area. A crop starts at a
// block boundary and stops where asked, and libjpeg's smooth chroma
// upsampling takes both ends for the frame's edges, so the end columns may
// differ from a whole decode's; the column next to them does not. Rows need
// no margin: a skip still decodes the chroma rows the first row is
// upsampled from, and the last row waits for the chroma rows below it.
constexpr int kAreaColumnMargin = 1;

// libjpeg-turbo (2.1 at least) works out the width of a cropped row wrongly
// when it scales a component sampled 4x2 or 2x4 times more coarsely than the
// frame, and those columns come out wrong; a fractional sampling ratio is
// nothing it is known to crop well either. Such frames are cropped only at
// full size. Called with the frame's header read.
bool crops_when_scaled(const jpeg_decompress_struct& cinfo) {
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& comp = cinfo.comp_info[c];
    if (comp.h_samp_factor <= 0 || comp.v_samp_factor <= 0 || cinfo.max_h_samp_factor % comp.h_samp_factor != 0 ||
        cinfo.max_v_samp_factor % comp.v_samp_factor != 0) {
      return false;
    }
    const int h = cinfo.max_h_samp_factor / comp.h_samp_factor, v = cinfo.max_v_samp_factor / comp.v_samp_factor;
    if ((h == 4 && v == 2) || (h == 2 && v == 4)) return false;
  }
  return true;
}

Result<void> check_denominator(unsigned denominator) {
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) {
    return make_error("a JPEG frame is reduced by 1, 2, 4 or 8, not " + std::to_string(denominator));
  }
  return {};
}

}  // namespace

struct MjpegDecoder::State {
  jpeg_decompress_struct cinfo{};  // zeroed: destroying it before any set-up does nothing
  JpegErrors errors;
  std::span<const std::uint8_t> jpeg;
  bool started = false;
  bool header = false;  // the frame's header is read and no decode has used it yet
  bool crops_scaled = false;  // the frame's areas can be cropped at reduced sizes

  Error fatal() const { return make_error(std::string("libjpeg fatal error: ") + errors.message); }

  // The frame's header (read again when a decode has used it) and the output
  // size at 1/`denominator`.
  Result<void> begin(unsigned denominator) {
    if (!started) return make_error("no JPEG frame was started");
    const bool read_header = !header;
    header = false;
    if (!jpeg_begin(&cinfo, &errors, jpeg.data(), jpeg.size(), read_header, denominator)) return fatal();
    if (cinfo.output_components != 3) return make_error("the JPEG frame does not decode to RGB");
    return check_size(cinfo.output_width, cinfo.output_height);
  }
};

// The decompress object itself is made by start(), under the error handler.
MjpegDecoder::MjpegDecoder() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.cinfo.err = jpeg_std_error(&s.errors.pub);
  s.errors.pub.error_exit = jpeg_fail;
  s.errors.pub.emit_message = jpeg_quiet;
  s.errors.message[0] = '\0';
}

MjpegDecoder::~MjpegDecoder() { jpeg_destroy_decompress(&state_->cinfo); }

Result<std::array<std::uint32_t, 2>> MjpegDecoder::start(std::span<const std::uint8_t> jpeg) {
  State& s = *state_;
  s.started = false;
  s.header = false;
  s.crops_scaled = false;
  // libjpeg keeps the tables a frame defined for the frames after it, but a
  // webcam frame without tables means the standard ones: each frame starts
  // from a fresh object.
  if (!jpeg_fresh(&s.cinfo, &s.errors)) return s.fatal();
  s.jpeg = jpeg;
  s.started = true;
  if (auto ok = s.begin(1); !ok) return make_error(ok.error());
  s.header = true;
  s.crops_scaled = crops_when_scaled(s.cinfo);
  return std::array<std::uint32_t, 2>{s.cinfo.output_width, s.cinfo.output_height};
}

bool MjpegDecoder::crops(unsigned denominator) const {
  return state_->started && (denominator == 1 || state_->crops_scaled);
}

Result<void> MjpegDecoder::whole(unsigned denominator, RgbImage& out) {
  if (auto ok = check_denominator(denominator); !ok) return ok;
  State& s = *state_;
  if (auto ok = s.begin(denominator); !ok) return ok;
  prepare(out, s.cinfo.output_width, s.cinfo.output_height);
  if (!jpeg_rows(&s.cinfo, &s.errors, out.pixels.data(), static_cast<std::size_t>(out.width) * 3)) {
    return s.fatal();
  }
  return {};
}

Result<void> MjpegDecoder::area(const PixelArea& area, unsigned denominator, RgbImage& out) {
  if (auto ok = check_denominator(denominator); !ok) return ok;
  State& s = *state_;
  if (auto ok = s.begin(denominator); !ok) return ok;
  const std::uint32_t width = s.cinfo.output_width, height = s.cinfo.output_height;
  prepare(out, width, height);
  const auto clip = [](int v, std::uint32_t limit) {
    return static_cast<JDIMENSION>(std::clamp<std::int64_t>(v, 0, limit));
  };
  const JDIMENSION x0 = clip(area.x0 - kAreaColumnMargin, width), x1 = clip(area.x1 + kAreaColumnMargin, width);
  const JDIMENSION y0 = clip(area.y0, height), y1 = clip(area.y1, height);
  if (x0 >= x1 || y0 >= y1) {
    s.header = true;  // nothing decoded: the header serves the next decode
    return {};
  }
  if (!jpeg_area_rows(&s.cinfo, &s.errors, out.pixels.data(), static_cast<std::size_t>(width) * 3, x0, x1, y0,
                      y1, denominator == 1 || s.crops_scaled)) {
    return s.fatal();
  }
  return {};
}

Result<void> decode_mjpeg(std::span<const std::uint8_t> jpeg, RgbImage& out) {
  return decode_mjpeg_reduced(jpeg, 1, out);
}

Result<void> decode_mjpeg_reduced(std::span<const std::uint8_t> jpeg, unsigned denominator, RgbImage& out) {
  if (auto ok = check_denominator(denominator); !ok) return ok;
  MjpegDecoder decoder;
  if (auto size = decoder.start(jpeg); !size) return make_error(size.error());
  return decoder.whole(denominator, out);
}

Result<void> decode_mjpeg_area(std::span<const std::uint8_t> jpeg, const PixelArea& area, RgbImage& out,
                               unsigned denominator) {
  if (auto ok = check_denominator(denominator); !ok) return ok;
  MjpegDecoder decoder;
  if (auto size = decoder.start(jpeg); !size) return make_error(size.error());
  return decoder.area(area, denominator, out);
}

// YUYV and NV12 are BT.601 studio range (16..235), as webcams deliver them,
// converted by libyuv (libyuv's "RAW" is R, G, B in memory).

Result<void> yuyv_to_rgb(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, RgbImage& out) {
  const std::size_t row = static_cast<std::size_t>((width + 1) / 2) * 4;
  auto rs = row_stride(width, height, row, stride);
  if (!rs) return make_error(rs.error());
  stride = *rs;
  if (auto ok = check_length(data.size(), static_cast<std::uint64_t>(stride) * (height - 1) + row); !ok) return ok;
  prepare(out, width, height);
  // libyuv has no YUYV-to-RGB step: go through ARGB a few rows at a time, so
  // the intermediate rows stay in cache.
  constexpr std::uint32_t kRows = 16;
  const int w = static_cast<int>(width);
  std::vector<std::uint8_t> argb(static_cast<std::size_t>(width) * 4 * kRows);
  for (std::uint32_t y = 0; y < height; y += kRows) {
    const int rows = static_cast<int>(std::min(kRows, height - y));
    if (libyuv::YUY2ToARGB(data.data() + static_cast<std::size_t>(y) * stride, static_cast<int>(stride),
                           argb.data(), w * 4, w, rows) != 0 ||
        libyuv::ARGBToRAW(argb.data(), w * 4, out.pixels.data() + static_cast<std::size_t>(y) * width * 3, w * 3,
                          w, rows) != 0) {
      return make_error("the YUYV frame could not be converted");
    }
  }
  return {};
}

Result<void> nv12_to_rgb(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, RgbImage& out) {
  const std::size_t chroma_row = static_cast<std::size_t>((width + 1) / 2) * 2;
  auto rs = row_stride(width, height, chroma_row, stride);
  if (!rs) return make_error(rs.error());
  stride = *rs;
  const std::uint32_t chroma_rows = (height + 1) / 2;
  const std::uint64_t luma = static_cast<std::uint64_t>(stride) * height;
  if (auto ok = check_length(data.size(), luma + static_cast<std::uint64_t>(stride) * (chroma_rows - 1) + chroma_row);
      !ok)
    return ok;
  prepare(out, width, height);
  const int w = static_cast<int>(width), s = static_cast<int>(stride);
  if (libyuv::NV12ToRAW(data.data(), s, data.data() + luma, s, out.pixels.data(), w * 3, w,
                        static_cast<int>(height)) != 0) {
    return make_error("the NV12 frame could not be converted");
  }
  return {};
}

Result<void> decode_frame(const RawFrame& frame, RgbImage& out) {
  switch (frame.format) {
    case PixelFormat::Mjpeg:
      return decode_mjpeg(frame.data, out);
    case PixelFormat::Yuyv:
      return yuyv_to_rgb(frame.data, frame.width, frame.height, frame.stride, out);
    case PixelFormat::Nv12:
      return nv12_to_rgb(frame.data, frame.width, frame.height, frame.stride, out);
    case PixelFormat::Rgb24:
      return packed_rgb(frame.data, frame.width, frame.height, frame.stride, false, out);
    case PixelFormat::Bgr24:
      return packed_rgb(frame.data, frame.width, frame.height, frame.stride, true, out);
    default:
      return make_error("frames in " + std::string(pixel_format_name(frame.format)) + " cannot be decoded");
  }
}

// --- frames for the face pipeline ---

Result<void> CameraFrame::start(const RawFrame& frame) {
  raw_ = &frame;
  decoded_.reset();
  error_.clear();
  decode_seconds_ = 0;
  mjpeg_ = frame.format == PixelFormat::Mjpeg;
  if (mjpeg_) {
    auto size = jpeg_.start(frame.data);
    if (!size) return make_error(size.error());
    width_ = (*size)[0];
    height_ = (*size)[1];
    return {};
  }
  if (auto ok = decode_frame(frame, full_); !ok) return ok;
  width_ = full_.width;
  height_ = full_.height;
  decoded_ = PixelArea{0, 0, width(), height()};
  return {};
}

template <typename Decode>
bool CameraFrame::timed(const Decode& decode) {
  const auto t0 = std::chrono::steady_clock::now();
  auto ok = decode();
  decode_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) error_ = ok.error();
  return ok.ok();
}

std::optional<FrameView> CameraFrame::full(const PixelArea& wanted) {
  if (!raw_ || !error_.empty()) return std::nullopt;
  const PixelArea area{std::clamp(wanted.x0, 0, width()), std::clamp(wanted.y0, 0, height()),
                       std::clamp(wanted.x1, 0, width()), std::clamp(wanted.y1, 0, height())};
  const bool empty = area.x0 >= area.x1 || area.y0 >= area.y1;
  const bool held = decoded_ && area.x0 >= decoded_->x0 && area.y0 >= decoded_->y0 && area.x1 <= decoded_->x1 &&
                    area.y1 <= decoded_->y1;
  if (!empty && !held) {
    // Whatever was decoded of this frame stays decoded.
    PixelArea next = area;
    if (decoded_) {
      next = {std::min(area.x0, decoded_->x0), std::min(area.y0, decoded_->y0), std::max(area.x1, decoded_->x1),
              std::max(area.y1, decoded_->y1)};
    }
    if (!timed([&] { return jpeg_.area(next, 1, full_); })) return std::nullopt;
    decoded_ = next;
  } else if (full_.width != width_ || full_.height != height_) {
    prepare(full_, width_, height_);  // nothing of it is read
  }
  return FrameView{full_.pixels, width(), height()};
}

std::optional<FrameView> CameraFrame::reduced(int min_side) {
  if (!raw_ || !mjpeg_ || !error_.empty()) return std::nullopt;
  const std::uint32_t side = std::max(width_, height_);
  unsigned denominator = 8;
  while (denominator > 1 && (side + denominator - 1) / denominator < static_cast<std::uint32_t>(std::max(min_side, 1))) {
    denominator /= 2;
  }
  if (denominator == 1) return std::nullopt;
  if (!timed([&] { return jpeg_.whole(denominator, reduced_); })) return std::nullopt;
  return FrameView{reduced_.pixels, static_cast<int>(reduced_.width), static_cast<int>(reduced_.height)};
}

std::optional<FrameView> CameraFrame::reduced_part(const PixelArea& area, int denominator) {
  if (!raw_ || !mjpeg_ || !error_.empty()) return std::nullopt;
  if (denominator != 2 && denominator != 4 && denominator != 8) return std::nullopt;
  // A frame that cannot be cropped at this size is read at full size.
  if (!jpeg_.crops(static_cast<unsigned>(denominator))) return std::nullopt;
  if (!timed([&] { return jpeg_.area(area, static_cast<unsigned>(denominator), part_); })) {
    return std::nullopt;
  }
  return FrameView{part_.pixels, static_cast<int>(part_.width), static_cast<int>(part_.height)};
}

}  // namespace talvor
