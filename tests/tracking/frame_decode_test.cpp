#include "tracking/frame_decode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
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

TEST(YuvConvertTest, YuyvMatchesKnownPixels) {
  for (const auto& p : kYuvTable) {
    // Two pixels sharing U and V; the second has the same Y.
    const std::vector<std::uint8_t> data = {p.y, p.u, p.y, p.v};
    RgbImage out;
    ASSERT_TRUE(yuyv_to_rgb(data, 2, 1, 0, out).ok());
    const std::vector<std::uint8_t> want = {p.r, p.g, p.b, p.r, p.g, p.b};
    EXPECT_EQ(out.pixels, want) << int(p.y) << " " << int(p.u) << " " << int(p.v);
  }
}

TEST(YuvConvertTest, Nv12MatchesKnownPixels) {
  for (const auto& p : kYuvTable) {
    // 2x2 luma, one UV pair.
    const std::vector<std::uint8_t> data = {p.y, p.y, p.y, p.y, p.u, p.v};
    RgbImage out;
    ASSERT_TRUE(nv12_to_rgb(data, 2, 2, 0, out).ok());
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(out.pixels[3 * i], p.r);
      EXPECT_EQ(out.pixels[3 * i + 1], p.g);
      EXPECT_EQ(out.pixels[3 * i + 2], p.b);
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
  EXPECT_EQ(out.pixels[0], 76);  // grey from Y 81
  EXPECT_EQ(out.pixels[6], 255);
  EXPECT_EQ(out.pixels[7], 0);
  EXPECT_EQ(out.pixels[3 * 4 + 9], 255);  // second row, pixel 3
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
