// Decoding one 1280x720 MJPEG frame: our decoder beside libjpeg-turbo driven
// directly with the same settings, so the wrapper's own cost shows; the
// partial and reduced decodes of the capture thread; the YUYV and NV12
// converters at the same size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

#include "jpeg_encode.h"
#include "tracking/frame_decode.h"

namespace {

constexpr std::uint32_t kW = 1280, kH = 720;

// A webcam-like frame: the face fixture stretched to 1280x720, JPEG quality
// 85, `chroma_h` x `chroma_v` luma pixels a chroma sample (4:2:0 by default).
std::vector<std::uint8_t> make_frame(int chroma_h = 2, int chroma_v = 2) {
  std::ifstream in(TALVOR_FACE_FIXTURE, std::ios::binary);
  const std::vector<std::uint8_t> src_jpeg{std::istreambuf_iterator<char>(in), {}};
  talvor::RgbImage src;
  if (!talvor::decode_mjpeg(src_jpeg, src)) std::abort();
  std::vector<std::uint8_t> rgb(kW * kH * 3);
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(y * kW + x) * 3 + c] = src.pixels[((y * src.height / kH) * src.width + x * src.width / kW) * 3 + c];

  return talvor::test::encode_jpeg(rgb, kW, kH, 85, chroma_h, chroma_v);
}

const std::vector<std::uint8_t>& frame() {
  static const std::vector<std::uint8_t> f = make_frame();
  return f;
}

void BM_DecodeFrameMjpeg720(benchmark::State& state) {
  const talvor::RawFrame raw{talvor::PixelFormat::Mjpeg, kW, kH, 0, frame()};
  talvor::RgbImage out;
  for (auto _ : state) {
    if (!talvor::decode_frame(raw, out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.pixels.data());
  }
  state.counters["frame_bytes"] = static_cast<double>(frame().size());
}
BENCHMARK(BM_DecodeFrameMjpeg720)->Unit(benchmark::kMillisecond);

void BM_LibjpegAloneMjpeg720(benchmark::State& state) {
  std::vector<std::uint8_t> out(kW * kH * 3);
  const auto& f = frame();
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, f.data(), f.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
      const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = out.data() + (cinfo.output_scanline + i) * kW * 3;
      jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_LibjpegAloneMjpeg720)->Unit(benchmark::kMillisecond);

// What the capture thread decodes while it follows a face: the area a
// 450-pixel face region reads, in the middle of the frame.
void BM_DecodeAreaMjpeg720(benchmark::State& state) {
  talvor::RgbImage out;
  for (auto _ : state) {
    if (!talvor::decode_mjpeg_area(frame(), {415, 135, 865, 585}, out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.pixels.data());
  }
}
BENCHMARK(BM_DecodeAreaMjpeg720)->Unit(benchmark::kMillisecond);

// The same as the capture thread reads it, frame after frame: its kept
// decoder reads the header once and decodes the area.
void BM_CameraFrameAreaMjpeg720(benchmark::State& state) {
  const talvor::RawFrame raw{talvor::PixelFormat::Mjpeg, kW, kH, 0, frame()};
  talvor::CameraFrame camera;
  for (auto _ : state) {
    if (!camera.start(raw)) state.SkipWithError("decode failed");
    const auto view = camera.full({415, 135, 865, 585});
    if (!view) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(view->rgb.data());
  }
}
BENCHMARK(BM_CameraFrameAreaMjpeg720)->Unit(benchmark::kMillisecond);

// Following a face twice the landmark crop's side, in each chroma layout:
// its area at half size where the layout can be cropped there, else at full
// size, as the face pipeline reads it. "reduced" tells which.
void BM_CameraFrameNearFaceMjpeg720(benchmark::State& state) {
  const int chroma_h = static_cast<int>(state.range(0)), chroma_v = static_cast<int>(state.range(1));
  const talvor::RawFrame raw{talvor::PixelFormat::Mjpeg, kW, kH, 0, make_frame(chroma_h, chroma_v)};
  talvor::CameraFrame camera;
  bool reduced = false;
  for (auto _ : state) {
    if (!camera.start(raw)) state.SkipWithError("decode failed");
    auto view = camera.reduced_part({208, 68, 433, 293}, 2);
    reduced = view.has_value();
    if (!view) view = camera.full({415, 135, 865, 585});
    if (!view) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(view->rgb.data());
  }
  state.counters["reduced"] = reduced ? 1 : 0;
}
BENCHMARK(BM_CameraFrameNearFaceMjpeg720)
    ->ArgNames({"h", "v"})
    ->Args({2, 2})
    ->Args({2, 1})
    ->Args({4, 2})
    ->Args({2, 4})
    ->Unit(benchmark::kMillisecond);

// What it decodes while no face is in view: the frame at 1/8 of its size.
void BM_DecodeReducedMjpeg720(benchmark::State& state) {
  talvor::RgbImage out;
  for (auto _ : state) {
    if (!talvor::decode_mjpeg_reduced(frame(), 8, out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.pixels.data());
  }
}
BENCHMARK(BM_DecodeReducedMjpeg720)->Unit(benchmark::kMillisecond);

void BM_YuyvToRgb720(benchmark::State& state) {
  const std::vector<std::uint8_t> yuyv(kW * kH * 2, 100);
  talvor::RgbImage out;
  for (auto _ : state) {
    (void)talvor::yuyv_to_rgb(yuyv, kW, kH, 0, out);
    benchmark::DoNotOptimize(out.pixels.data());
  }
}
BENCHMARK(BM_YuyvToRgb720)->Unit(benchmark::kMillisecond);

void BM_Nv12ToRgb720(benchmark::State& state) {
  const std::vector<std::uint8_t> nv12(kW * kH * 3 / 2, 100);
  talvor::RgbImage out;
  for (auto _ : state) {
    (void)talvor::nv12_to_rgb(nv12, kW, kH, 0, out);
    benchmark::DoNotOptimize(out.pixels.data());
  }
}
BENCHMARK(BM_Nv12ToRgb720)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
