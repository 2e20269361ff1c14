#include "tracking/frame_decode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace talvor {
namespace {

std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// djpeg's PPM of `jpeg`: width, height and the pixel bytes.
RgbImage djpeg_reference(const fs::path& jpeg) {
  const fs::path out = fs::temp_directory_path() / ("talvor-djpeg-" + std::to_string(::getpid()) + ".ppm");
  const std::string cmd = "djpeg -ppm -outfile '" + out.string() + "' '" + jpeg.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const auto bytes = read_file(out);
  fs::remove(out);
  // "P6\n<w> <h>\n255\n" then the pixels.
  std::string header(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 32));
  std::istringstream in(header);
  std::string magic;
  int maxval = 0;
  RgbImage img;
  in >> magic >> img.width >> img.height >> maxval;
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(maxval, 255);
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
  img.pixels.assign(bytes.begin() + start, bytes.end());
  return img;
}

TEST(DecodeMjpegTest, MatchesDjpegByteForByte) {
  const fs::path fixture = TALVOR_FACE_FIXTURE;
  const RgbImage want = djpeg_reference(fixture);
  RawFrame frame{PixelFormat::Mjpeg, 1280, 720, 0, read_file(fixture)};
  RgbImage got;
  auto ok = decode_frame(frame, got);
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  ASSERT_EQ(got.pixels.size(), want.pixels.size());
  EXPECT_TRUE(got.pixels == want.pixels);

  // Decoding again into the same image reuses it and gives the same bytes.
  ASSERT_TRUE(decode_frame(frame, got).ok());
  EXPECT_TRUE(got.pixels == want.pixels);
}

TEST(DecodeMjpegTest, BadDataGivesTheLibjpegErrorText) {
  const auto fixture = read_file(TALVOR_FACE_FIXTURE);
  std::vector<std::uint8_t> broken_header(fixture.begin(), fixture.begin() + 40);  // SOI, APP0, then cut
  std::vector<std::uint8_t> bad_marker = {0xFF, 0xD8, 0xFF, 0x01, 0x00, 0x10, 0x20};
  const std::vector<std::vector<std::uint8_t>> cases = {
      {'h', 'e', 'l', 'l', 'o'}, {}, {0xFF}, broken_header, bad_marker};
  for (const auto& data : cases) {
    RgbImage out;
    auto r = decode_mjpeg(data, out);
    ASSERT_FALSE(r.ok()) << data.size();
    EXPECT_EQ(r.error().rfind("libjpeg fatal error: ", 0), 0u) << r.error();
    EXPECT_GT(r.error().size(), std::string("libjpeg fatal error: ").size());
  }
}

TEST(DecodeMjpegTest, TruncatedFrameDecodesWithoutError) {
  auto data = read_file(TALVOR_FACE_FIXTURE);
  data.resize(data.size() / 2);
  RgbImage out;
  auto r = decode_mjpeg(data, out);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(out.width, 512u);
  EXPECT_EQ(out.height, 600u);
}

struct YuvPixel {
  std::uint8_t y, u, v;
  std::uint8_t r, g, b;
};
// BT.601 studio range.
const YuvPixel kYuvTable[] = {
    {16, 128, 128, 0, 0, 0},         // black
    {235, 128, 128, 255, 255, 255},  // white
    {126, 128, 128, 128, 128, 128},  // mid grey
    {81, 90, 240, 255, 0, 0},        // red
    {145, 54, 34, 0, 255, 1},        // green (the table values round to 1)
    {41, 240, 110, 0, 0, 255},       // blue
    {0, 0, 0, 0, 135, 0},            // clamped below
    {255, 255, 255, 255, 125, 255},  // clamped above
};

// The converters may round differently from the integer BT.601 formula by
// this much per channel.
constexpr int kYuvTolerance = 2;

// The integer BT.601 studio-range formula the converters are held to.
std::array<std::uint8_t, 3> reference_rgb(int y, int u, int v) {
  const auto clamp8 = [](int x) { return static_cast<std::uint8_t>(std::clamp(x, 0, 255)); };
  const int c = 298 * (y - 16) + 128, d = u - 128, e = v - 128;
  return {clamp8((c + 409 * e) >> 8), clamp8((c - 100 * d - 208 * e) >> 8), clamp8((c + 516 * d) >> 8)};
}

::testing::AssertionResult near_rgb(const std::uint8_t* got, std::array<std::uint8_t, 3> want) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(got[c] - want[c]) > kYuvTolerance) {
      return ::testing::AssertionFailure() << "got (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2])
                                           << "), want (" << int(want[0]) << ", " << int(want[1]) << ", "
                                           << int(want[2]) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(YuvConvertTest, YuyvMatchesKnownPixels) {
  for (const auto& p : kYuvTable) {
    // Two pixels sharing U and V; the second has the same Y.
    const std::vector<std::uint8_t> data = {p.y, p.u, p.y, p.v};
    RgbImage out;
    ASSERT_TRUE(yuyv_to_rgb(data, 2, 1, 0, out).ok());
    ASSERT_EQ(out.pixels.size(), 6u);
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(near_rgb(&out.pixels[3 * i], {p.r, p.g, p.b})) << int(p.y) << " " << int(p.u) << " " << int(p.v);
  }
}

TEST(YuvConvertTest, Nv12MatchesKnownPixels) {
  for (const auto& p : kYuvTable) {
    // 2x2 luma, one UV pair.
    const std::vector<std::uint8_t> data = {p.y, p.y, p.y, p.y, p.u, p.v};
    RgbImage out;
    ASSERT_TRUE(nv12_to_rgb(data, 2, 2, 0, out).ok());
    ASSERT_EQ(out.pixels.size(), 12u);
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(near_rgb(&out.pixels[3 * i], {p.r, p.g, p.b})) << int(p.y) << " " << int(p.u) << " " << int(p.v);
  }
}

// Every pixel of frames whose pixels run through a grid of luma and chroma
// values, limits included, in sizes with odd widths and heights and rows
// padded with bytes that must not be read as pixels.
TEST(YuvConvertTest, FollowTheFormulaOnAColourGridWithPaddedRows) {
  const std::uint8_t levels[] = {0, 1, 15, 16, 17, 64, 127, 128, 129, 192, 234, 235, 236, 240, 241, 254, 255};
  std::vector<std::array<std::uint8_t, 3>> colours;  // y, u, v
  for (std::uint8_t y : levels)
    for (std::uint8_t u : levels)
      for (std::uint8_t v : levels) colours.push_back({y, u, v});

  struct Size {
    std::uint32_t width, height, padding;
  };
  for (const Size size : {Size{160, 124, 0}, Size{33, 17, 6}, Size{1, 3, 2}, Size{130, 7, 13}}) {
    SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << " + " << size.padding);
    const std::uint32_t w = size.width, h = size.height;
    // Colour of pixel (x, y): chroma is shared by a pair (YUYV) or a 2x2 block (NV12).
    const auto yuyv_colour = [&](std::uint32_t x, std::uint32_t y) {
      return colours[(y * ((w + 1) / 2) + x / 2) % colours.size()];
    };
    const auto nv12_colour = [&](std::uint32_t x, std::uint32_t y) {
      return colours[((y / 2) * ((w + 1) / 2) + x / 2) % colours.size()];
    };

    const std::uint32_t yuyv_stride = (w + 1) / 2 * 4 + size.padding;
    std::vector<std::uint8_t> yuyv(static_cast<std::size_t>(yuyv_stride) * h, 0xA5);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; x += 2) {
        const auto c = yuyv_colour(x, y);
        std::uint8_t* p = &yuyv[y * yuyv_stride + x * 2];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = static_cast<std::uint8_t>(255 - c[0]);  // the pair's second pixel: another luma
        p[3] = c[2];
      }
    RgbImage out;
    ASSERT_TRUE(yuyv_to_rgb(yuyv, w, h, yuyv_stride, out).ok());
    ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(w) * h * 3);
    int bad = 0;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const auto c = yuyv_colour(x, y);
        const int luma = x % 2 ? 255 - c[0] : c[0];
        const auto ok = near_rgb(&out.pixels[(y * w + x) * 3], reference_rgb(luma, c[1], c[2]));
        if (!ok && ++bad <= 5) ADD_FAILURE() << "YUYV pixel " << x << "," << y << ": " << ok.message();
      }

    const std::uint32_t nv12_stride = (w + 1) / 2 * 2 + size.padding;
    const std::size_t luma_bytes = static_cast<std::size_t>(nv12_stride) * h;
    std::vector<std::uint8_t> nv12(luma_bytes + static_cast<std::size_t>(nv12_stride) * ((h + 1) / 2), 0xA5);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const auto c = nv12_colour(x, y);
        nv12[y * nv12_stride + x] = static_cast<std::uint8_t>((c[0] + x + y) % 256);
        nv12[luma_bytes + (y / 2) * nv12_stride + x / 2 * 2] = c[1];
        nv12[luma_bytes + (y / 2) * nv12_stride + x / 2 * 2 + 1] = c[2];
      }
    ASSERT_TRUE(nv12_to_rgb(nv12, w, h, nv12_stride, out).ok());
    ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(w) * h * 3);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const auto c = nv12_colour(x, y);
        const auto ok =
            near_rgb(&out.pixels[(y * w + x) * 3], reference_rgb((c[0] + x + y) % 256, c[1], c[2]));
        if (!ok && ++bad <= 5) ADD_FAILURE() << "NV12 pixel " << x << "," << y << ": " << ok.message();
      }
  }
}

TEST(YuvConvertTest, RowsFollowStrideAndChromaIsShared) {
  // YUYV 2x2 with 2 padding bytes a row; the rows differ in luma only.
  const std::vector<std::uint8_t> yuyv = {16, 128, 235, 128, 9, 9, 235, 128, 16, 128, 9, 9};
  RgbImage out;
  ASSERT_TRUE(yuyv_to_rgb(yuyv, 2, 2, 6, out).ok());
  EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}));

  // NV12 4x2 with stride 6: the second UV pair (red) covers pixels 2 and 3.
  const std::vector<std::uint8_t> nv12 = {81, 81, 81, 81, 0, 0, 81, 81, 81, 81, 0, 0,
                                          128, 128, 90, 240, 0, 0};
  ASSERT_TRUE(nv12_to_rgb(nv12, 4, 2, 6, out).ok());
  EXPECT_TRUE(near_rgb(&out.pixels[0], {76, 76, 76}));  // grey from Y 81
  EXPECT_TRUE(near_rgb(&out.pixels[6], {255, 0, 0}));
  EXPECT_TRUE(near_rgb(&out.pixels[3 * 4 + 9], {255, 0, 0}));  // second row, pixel 3
}

TEST(DecodeFrameTest, PackedRgbAndBgr) {
  const std::vector<std::uint8_t> data = {1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 0};  // stride 7
  RgbImage out;
  ASSERT_TRUE(decode_frame({PixelFormat::Rgb24, 2, 2, 7, data}, out).ok());
  EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_TRUE(decode_frame({PixelFormat::Bgr24, 2, 2, 7, data}, out).ok());
  EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

TEST(DecodeFrameTest, ShortOrEmptyFramesAndOtherFormatsFail) {
  struct Case {
    RawFrame frame;
    const char* needle;
  };
  const std::vector<Case> cases = {
      {{PixelFormat::Yuyv, 640, 480, 1280, std::vector<std::uint8_t>(1280 * 479)}, "too short"},
      {{PixelFormat::Nv12, 640, 480, 640, std::vector<std::uint8_t>(640 * 480)}, "too short"},
      {{PixelFormat::Rgb24, 4, 4, 0, std::vector<std::uint8_t>(47)}, "too short"},
      {{PixelFormat::Bgr24, 4, 4, 11, std::vector<std::uint8_t>(100)}, "shorter than its width"},
      {{PixelFormat::Yuyv, 0, 480, 0, {}}, "no pixels"},
      {{PixelFormat::Yuyv, 100000, 100000, 0, std::vector<std::uint8_t>(16)}, "too large"},
      {{PixelFormat::Grey, 2, 2, 2, std::vector<std::uint8_t>(4)}, "GREY"},
  };
  for (const auto& c : cases) {
    RgbImage out;
    auto r = decode_frame(c.frame, out);
    ASSERT_FALSE(r.ok()) << c.needle;
    EXPECT_NE(r.error().find(c.needle), std::string::npos) << r.error();
  }
}

TEST(DecodeFrameTest, DecodableFormatsInOrder) {
  EXPECT_TRUE(is_decodable(PixelFormat::Nv12));
  EXPECT_FALSE(is_decodable(PixelFormat::Grey));
  EXPECT_EQ(kDecodableFormats[0], PixelFormat::Mjpeg);
  EXPECT_EQ(kDecodableFormats[4], PixelFormat::Bgr24);
}

}  // namespace
}  // namespace talvor
