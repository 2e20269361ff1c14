#include "tracking/frame_decode.h"

#include <algorithm>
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

// The two functions below only touch plain C data, so jumping out of
// libjpeg back into them skips no destructor.
bool jpeg_begin(jpeg_decompress_struct* cinfo, JpegErrors* errors, const std::uint8_t* data,
                std::size_t size) {
  if (setjmp(errors->jump)) return false;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  cinfo->out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(cinfo);
  return true;
}

bool jpeg_rows(jpeg_decompress_struct* cinfo, JpegErrors* errors, std::uint8_t* out, std::size_t row_bytes) {
  if (setjmp(errors->jump)) return false;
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

Result<void> decode_mjpeg(std::span<const std::uint8_t> jpeg, RgbImage& out) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = jpeg_fail;
  errors.pub.emit_message = jpeg_quiet;
  errors.message[0] = '\0';
  jpeg_create_decompress(&cinfo);

  auto fatal = [&] {
    std::string text = std::string("libjpeg fatal error: ") + errors.message;
    jpeg_destroy_decompress(&cinfo);
    return make_error(std::move(text));
  };
  if (!jpeg_begin(&cinfo, &errors, jpeg.data(), jpeg.size())) return fatal();
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return make_error("the JPEG frame does not decode to RGB");
  }
  if (auto ok = check_size(cinfo.output_width, cinfo.output_height); !ok) {
    jpeg_destroy_decompress(&cinfo);
    return ok;
  }
  prepare(out, cinfo.output_width, cinfo.output_height);
  if (!jpeg_rows(&cinfo, &errors, out.pixels.data(), static_cast<std::size_t>(out.width) * 3)) return fatal();
  jpeg_destroy_decompress(&cinfo);
  return {};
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

}  // namespace talvor
