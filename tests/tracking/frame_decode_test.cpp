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

#include "jpeg_encode.h"

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

// libjpeg's set-up failing on demand: this test program is linked with
// --wrap=jpeg_CreateDecompress, and while `failing_setups` is above zero each
// set-up runs out of memory half-way, as libjpeg reports it.
namespace {
int failing_setups = 0;
}
extern "C" void __real_jpeg_CreateDecompress(j_decompress_ptr cinfo, int version, std::size_t size);
extern "C" void __wrap_jpeg_CreateDecompress(j_decompress_ptr cinfo, int version, std::size_t size) {
  __real_jpeg_CreateDecompress(cinfo, version, size);
  if (failing_setups > 0) {
    --failing_setups;
    cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
    cinfo->err->msg_parm.i[0] = 0;
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
  }
}

namespace fs = std::filesystem;

namespace talvor {
namespace {

std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// djpeg's PPM of `jpeg`: width, height and the pixel bytes.
RgbImage djpeg_reference(const fs::path& jpeg, const std::string& options = "") {
  const fs::path out = fs::temp_directory_path() / ("talvor-djpeg-" + std::to_string(::getpid()) + ".ppm");
  const std::string cmd = "djpeg -ppm " + options + " -outfile '" + out.string() + "' '" + jpeg.string() + "'";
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

// Frames whose pixels change from one to the next in every channel, so any
// pixel decoded differently shows, in every chroma layout (webcams send
// 4:2:2 and 4:2:0).
struct JpegCase {
  const char* what;
  std::vector<std::uint8_t> jpeg;
};
std::vector<JpegCase> jpeg_cases() {
  const int w = 333, h = 251;  // not whole blocks either way
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
      p[1] = static_cast<std::uint8_t>((x * y) / 5);
      p[2] = static_cast<std::uint8_t>(255 - x + (y % 13) * 9);
    }
  return {{"photo", read_file(TALVOR_FACE_FIXTURE)},
          {"4:2:0", test::encode_jpeg(rgb, w, h, 90, 2, 2)},
          {"4:2:2", test::encode_jpeg(rgb, w, h, 90, 2, 1)},
          {"4:4:4", test::encode_jpeg(rgb, w, h, 90, 1, 1)},
          {"4:1:1", test::encode_jpeg(rgb, w, h, 90, 4, 1)},
          {"4:4:0", test::encode_jpeg(rgb, w, h, 90, 1, 2)},
          {"4:2:0 progressive", test::encode_jpeg(rgb, w, h, 90, 2, 2, true)},
          {"4:2:2 with restart markers", test::encode_jpeg(rgb, w, h, 90, 2, 1, false, 1)},
          // The rest of the layouts a JPEG may have (at most 10 blocks an MCU).
          {"1x3", test::encode_jpeg(rgb, w, h, 90, 1, 3)},
          {"1x4", test::encode_jpeg(rgb, w, h, 90, 1, 4)},
          {"2x3", test::encode_jpeg(rgb, w, h, 90, 2, 3)},
          {"2x4", test::encode_jpeg(rgb, w, h, 90, 2, 4)},
          {"3x1", test::encode_jpeg(rgb, w, h, 90, 3, 1)},
          {"3x2", test::encode_jpeg(rgb, w, h, 90, 3, 2)},
          {"4x2", test::encode_jpeg(rgb, w, h, 90, 4, 2)}};
}

// Bytes of `got` inside `area` (clipped to the frame) that differ from `want`.
int differing_bytes(const RgbImage& got, const RgbImage& want, const PixelArea& area) {
  const int w = static_cast<int>(want.width), h = static_cast<int>(want.height);
  int differ = 0;
  for (int y = std::max(area.y0, 0); y < std::min(area.y1, h); ++y)
    for (int x = std::max(area.x0, 0); x < std::min(area.x1, w); ++x)
      for (int k = 0; k < 3; ++k) differ += got.pixels[(y * w + x) * 3 + k] != want.pixels[(y * w + x) * 3 + k];
  return differ;
}

// At full size and at each reduced size (djpeg's -scale output, as below),
// in every chroma layout: a few named areas, and areas whose first and last
// columns and rows fall on every offset within 32 pixels (the widest MCU),
// from the frame's corner and from its middle.
TEST(DecodeMjpegTest, AnAreaDecodesAsTheWholeFrameInsideIt) {
  struct Area {
    const char* what;
    int x0, y0, x1, y1;  // as fractions of 1000 of the frame, to fit every size
  };
  const Area named[] = {
      {"whole", 0, 0, 1000, 1000},      {"top left", 0, 0, 40, 40},       {"middle", 111, 163, 571, 529},
      {"bottom right", 700, 810, 1000, 1000}, {"one pixel", 500, 500, 0, 0}, {"a band of rows", 0, 400, 1000, 460},
      {"past the edges", -200, -300, 400, 1300},
  };
  for (const JpegCase& c : jpeg_cases()) {
    SCOPED_TRACE(c.what);
    for (unsigned d : {1u, 2u, 4u, 8u}) {
      SCOPED_TRACE(::testing::Message() << "1/" << d);
      RgbImage whole;
      ASSERT_TRUE(decode_mjpeg_reduced(c.jpeg, d, whole).ok());
      const int w = static_cast<int>(whole.width), h = static_cast<int>(whole.height);
      std::vector<PixelArea> areas;
      for (const Area& a : named) {
        const PixelArea area{a.x0 * w / 1000, a.y0 * h / 1000, a.x1 * w / 1000, a.y1 * h / 1000};
        areas.push_back(a.x1 == 0 ? PixelArea{area.x0, area.y0, area.x0 + 1, area.y0 + 1} : area);
      }
      // Starts at k and ends at 1 + 3k modulo 32: every offset once each.
      for (const auto& [ox, oy] : {std::pair{0, 0}, {w / 2, h / 2}})
        for (int k = 0; k < 32; ++k) {
          const int side = 1 + (2 * k) % 32;
          areas.push_back({ox + k, oy + k, ox + k + side, oy + k + side});
        }
      for (const PixelArea& area : areas) {
        SCOPED_TRACE(::testing::Message() << "area " << area.x0 << "," << area.y0 << " to " << area.x1 << ","
                                          << area.y1);
        RgbImage got;
        got.width = whole.width;
        got.height = whole.height;
        got.pixels.assign(whole.pixels.size(), 0x5A);
        auto ok = decode_mjpeg_area(c.jpeg, area, got, d);
        ASSERT_TRUE(ok.ok()) << ok.error();
        ASSERT_EQ(got.width, whole.width);
        ASSERT_EQ(got.height, whole.height);
        ASSERT_EQ(got.pixels.size(), whole.pixels.size());
        EXPECT_EQ(differing_bytes(got, whole, area), 0);
      }
    }
  }
  RgbImage out;
  auto bad = decode_mjpeg_area(read_file(TALVOR_FACE_FIXTURE), {0, 0, 10, 10}, out, 3);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("1, 2, 4 or 8"), std::string::npos) << bad.error();
}

// No row above or below the area is decoded into the image.
TEST(DecodeMjpegTest, AnAreaWritesNoRowOutsideIt) {
  const auto jpeg = read_file(TALVOR_FACE_FIXTURE);
  RgbImage got;
  got.width = 512;
  got.height = 600;
  got.pixels.assign(512 * 600 * 3, 0x5A);
  ASSERT_TRUE(decode_mjpeg_area(jpeg, {100, 101, 200, 203}, got).ok());
  const auto untouched = [&](int y0, int y1) {
    return std::all_of(got.pixels.begin() + y0 * 512 * 3, got.pixels.begin() + y1 * 512 * 3,
                       [](std::uint8_t v) { return v == 0x5A; });
  };
  EXPECT_TRUE(untouched(0, 101));
  EXPECT_FALSE(untouched(101, 203));
  EXPECT_TRUE(untouched(203, 600));
}

// A JPEG whose first Huffman table has more codes of length 1 than there are:
// its header reads, its decode fails.
std::vector<std::uint8_t> with_broken_huffman_table(std::vector<std::uint8_t> jpeg) {
  for (std::size_t i = 2; i + 21 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC4) continue;
    std::uint8_t* counts = &jpeg[i + 5];  // after the marker, its length and the table's class and number
    for (int length = 15; length > 0; --length) {
      if (counts[length] < 2) continue;
      counts[length] -= 2;
      counts[0] += 2;
      return jpeg;
    }
  }
  ADD_FAILURE() << "no Huffman table to break";
  return jpeg;
}

// The capture thread keeps one decoder: frames of other sizes and layouts,
// failures in a header and in a decode, and several decodes of one frame
// must leave it giving what a fresh decoder gives.
TEST(MjpegDecoderTest, OneDecoderReadsFrameAfterFrameAndRecoversFromFailures) {
  const auto cases = jpeg_cases();
  const std::vector<std::uint8_t> garbage = {0xFF, 0xD8, 0xFF, 0x01, 0x00, 0x10, 0x20};
  const std::vector<std::uint8_t> broken = with_broken_huffman_table(cases[1].jpeg);
  const auto fatal = [](const Result<void>& r) {
    return !r.ok() && r.error().rfind("libjpeg fatal error: ", 0) == 0 &&
           r.error().size() > std::string("libjpeg fatal error: ").size();
  };
  MjpegDecoder decoder;
  RgbImage out;
  EXPECT_FALSE(decoder.whole(1, out).ok());  // no frame yet
  for (int round = 0; round < 2; ++round)
    for (const JpegCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", round " << round);
      const auto header = decoder.start(garbage);
      ASSERT_FALSE(header.ok());
      EXPECT_EQ(header.error().rfind("libjpeg fatal error: ", 0), 0u) << header.error();
      ASSERT_TRUE(decoder.start(broken).ok());
      EXPECT_TRUE(fatal(decoder.whole(2, out)));
      EXPECT_TRUE(fatal(decoder.area({10, 10, 50, 50}, 1, out)));

      RgbImage full, half;
      ASSERT_TRUE(decode_mjpeg(c.jpeg, full).ok());
      ASSERT_TRUE(decode_mjpeg_reduced(c.jpeg, 2, half).ok());
      const auto size = decoder.start(c.jpeg);
      ASSERT_TRUE(size.ok()) << size.error();
      EXPECT_EQ((*size)[0], full.width);
      EXPECT_EQ((*size)[1], full.height);
      // The first decode uses the header read at the start; the others read it again.
      ASSERT_TRUE(decoder.whole(2, out).ok());
      EXPECT_TRUE(out.pixels == half.pixels);
      const int w = static_cast<int>(full.width), h = static_cast<int>(full.height);
      const PixelArea area{w / 3 + round, h / 3 + round, w / 2 + 3, h / 2 + 5};
      RgbImage part;
      ASSERT_TRUE(decoder.area(area, 1, part).ok());
      EXPECT_EQ(differing_bytes(part, full, area), 0);
      ASSERT_TRUE(decoder.area({0, 0, 0, 0}, 1, part).ok());  // nothing to decode
      ASSERT_TRUE(decoder.whole(1, out).ok());
      EXPECT_TRUE(out.pixels == full.pixels);
    }
}

// A failure while libjpeg sets itself up for a frame is a decode error like
// any other, before the decoder's first frame and after others, and the next
// frame decodes.
TEST(MjpegDecoderTest, ASetUpFailureIsADecodeError) {
  const auto cases = jpeg_cases();
  const std::vector<std::uint8_t>& jpeg = cases[1].jpeg;
  RgbImage want;
  ASSERT_TRUE(decode_mjpeg(jpeg, want).ok());
  const auto out_of_memory = [](const std::string& error) {
    return error.rfind("libjpeg fatal error: ", 0) == 0 && error.find("Insufficient memory") != std::string::npos;
  };

  MjpegDecoder decoder;
  RgbImage got;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    failing_setups = 1;
    const auto size = decoder.start(jpeg);
    ASSERT_FALSE(size.ok());
    EXPECT_TRUE(out_of_memory(size.error())) << size.error();
    EXPECT_FALSE(decoder.whole(1, got).ok());  // no frame to decode
    EXPECT_FALSE(decoder.area({0, 0, 10, 10}, 1, got).ok());
    ASSERT_TRUE(decoder.start(jpeg).ok());
    ASSERT_TRUE(decoder.whole(1, got).ok());
    EXPECT_TRUE(got.pixels == want.pixels);
  }

  failing_setups = 1;
  const auto once = decode_mjpeg(jpeg, got);
  ASSERT_FALSE(once.ok());
  EXPECT_TRUE(out_of_memory(once.error())) << once.error();

  CameraFrame frame;
  failing_setups = 1;
  const auto started = frame.start({PixelFormat::Mjpeg, 333, 251, 0, jpeg});
  ASSERT_FALSE(started.ok());
  EXPECT_TRUE(out_of_memory(started.error())) << started.error();
  ASSERT_TRUE(frame.start({PixelFormat::Mjpeg, 333, 251, 0, jpeg}).ok());
  const auto view = frame.full({0, 0, 333, 251});
  ASSERT_TRUE(view);
  EXPECT_TRUE(std::equal(view->rgb.begin(), view->rgb.end(), want.pixels.begin(), want.pixels.end()));
  EXPECT_EQ(failing_setups, 0);
}

// `jpeg` without its Huffman table segments, as webcams send MJPEG frames
// coded with the standard tables.
std::vector<std::uint8_t> without_huffman_tables(const std::vector<std::uint8_t>& jpeg) {
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    const std::size_t length = 2 + (static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    if (jpeg[i + 1] != 0xC4) out.insert(out.end(), jpeg.begin() + i, jpeg.begin() + i + length);
    i += length;
  }
  out.insert(out.end(), jpeg.begin() + i, jpeg.end());
  return out;
}

// A frame without tables means the standard ones, whatever tables the frame
// before it brought (its own optimised ones here).
TEST(MjpegDecoderTest, AFrameWithoutHuffmanTablesUsesTheStandardOnes) {
  const auto cases = jpeg_cases();
  const std::vector<std::uint8_t>& own_tables = cases[6].jpeg;  // progressive: optimised tables
  const std::vector<std::uint8_t> bare = without_huffman_tables(cases[1].jpeg);
  ASSERT_LT(bare.size(), cases[1].jpeg.size());
  RgbImage want, got;
  ASSERT_TRUE(decode_mjpeg(bare, want).ok());
  ASSERT_TRUE(decode_mjpeg(cases[1].jpeg, got).ok());
  ASSERT_TRUE(got.pixels == want.pixels);  // the encoder's tables are the standard ones

  MjpegDecoder decoder;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(decoder.start(own_tables).ok());
    ASSERT_TRUE(decoder.whole(1, got).ok());
    ASSERT_TRUE(decoder.start(bare).ok());
    const Result<void> decoded = decoder.whole(1, got);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_TRUE(got.pixels == want.pixels) << "round " << round;
  }
}

TEST(DecodeMjpegTest, ReducedFramesMatchDjpegScaled) {
  const fs::path fixture = TALVOR_FACE_FIXTURE;
  const auto jpeg = read_file(fixture);
  for (unsigned d : {2u, 4u, 8u}) {
    SCOPED_TRACE(d);
    const RgbImage want = djpeg_reference(fixture, "-scale 1/" + std::to_string(d));
    RgbImage got;
    auto ok = decode_mjpeg_reduced(jpeg, d, got);
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(got.width, (512 + d - 1) / d);
    EXPECT_EQ(got.height, (600 + d - 1) / d);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_TRUE(got.pixels == want.pixels);
  }
  RgbImage out;
  auto bad = decode_mjpeg_reduced(jpeg, 3, out);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("1, 2, 4 or 8"), std::string::npos) << bad.error();
}

TEST(CameraFrameTest, MjpegIsDecodedAsFarAsItIsRead) {
  std::vector<std::uint8_t> rgb(1280 * 720 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 31 / 7);
  const RawFrame raw{PixelFormat::Mjpeg, 1280, 720, 0, test::encode_jpeg(rgb, 1280, 720)};
  RgbImage whole;
  ASSERT_TRUE(decode_mjpeg(raw.data, whole).ok());

  CameraFrame frame;
  ASSERT_TRUE(frame.start(raw).ok());
  EXPECT_EQ(frame.width(), 1280);
  EXPECT_EQ(frame.height(), 720);
  EXPECT_EQ(frame.decode_seconds(), 0.0);

  // The detector's side of 128 fits eight times into 1280.
  const auto small = frame.reduced(128);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 160);
  EXPECT_EQ(small->height, 90);
  EXPECT_EQ(small->rgb.size(), 160u * 90 * 3);
  EXPECT_EQ(frame.reduced(400)->width, 640);
  EXPECT_FALSE(frame.reduced(1000));  // only the full frame is that large

  // Two areas of one frame: both hold the frame's pixels.
  for (const PixelArea area : {PixelArea{600, 300, 700, 380}, PixelArea{10, 20, 50, 60}}) {
    const auto view = frame.full(area);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->width, 1280);
    ASSERT_EQ(view->height, 720);
    ASSERT_EQ(view->rgb.size(), whole.pixels.size());
  }
  const auto view = frame.full({0, 0, 0, 0});
  ASSERT_TRUE(view);
  for (const auto& [x, y] : {std::pair{600, 300}, {699, 379}, {10, 20}, {49, 59}})
    for (int k = 0; k < 3; ++k) EXPECT_EQ(view->rgb[(y * 1280 + x) * 3 + k], whole.pixels[(y * 1280 + x) * 3 + k]);

  // An area at half size, in half-size pixels.
  RgbImage half;
  ASSERT_TRUE(decode_mjpeg_reduced(raw.data, 2, half).ok());
  const auto part = frame.reduced_part({300, 150, 350, 190}, 2);
  ASSERT_TRUE(part);
  ASSERT_EQ(part->width, 640);
  ASSERT_EQ(part->height, 360);
  for (const auto& [x, y] : {std::pair{300, 150}, {349, 189}})
    for (int k = 0; k < 3; ++k) EXPECT_EQ(part->rgb[(y * 640 + x) * 3 + k], half.pixels[(y * 640 + x) * 3 + k]);
  EXPECT_FALSE(frame.reduced_part({0, 0, 10, 10}, 3));
  EXPECT_GT(frame.decode_seconds(), 0.0);
  EXPECT_EQ(frame.error(), "");

  // The next frame starts afresh.
  std::vector<std::uint8_t> grey(1280 * 720 * 3, 200);
  const RawFrame next{PixelFormat::Mjpeg, 1280, 720, 0, test::encode_jpeg(grey, 1280, 720)};
  ASSERT_TRUE(frame.start(next).ok());
  EXPECT_EQ(frame.decode_seconds(), 0.0);
  const auto again = frame.full({600, 300, 700, 380});
  ASSERT_TRUE(again);
  EXPECT_NEAR(again->rgb[(350 * 1280 + 650) * 3], 200, 2);
}

// A followed face's area at a reduced size: where libjpeg can crop the
// frame's layout at that size the area holds the reduced frame's pixels, and
// where it cannot the frame declines, so the area is read at full size. The
// layouts webcams send are always cropped.
TEST(CameraFrameTest, AReducedAreaIsTheReducedFramesOrDeclined) {
  for (const JpegCase& c : jpeg_cases()) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    CameraFrame frame;
    const RawFrame raw{PixelFormat::Mjpeg, 0, 0, 0, c.jpeg};
    ASSERT_TRUE(frame.start(raw).ok());
    for (int d : {2, 4, 8}) {
      SCOPED_TRACE(::testing::Message() << "1/" << d);
      RgbImage whole;
      ASSERT_TRUE(decode_mjpeg_reduced(c.jpeg, static_cast<unsigned>(d), whole).ok());
      const int w = static_cast<int>(whole.width), h = static_cast<int>(whole.height);
      const PixelArea area{w / 4 + 1, h / 3, w / 2 + 3, h / 2 + 7};
      const auto part = frame.reduced_part(area, d);
      if (what.rfind("4:2:", 0) == 0 || what == "photo") EXPECT_TRUE(part);
      if (!part) continue;
      ASSERT_EQ(part->width, w);
      ASSERT_EQ(part->height, h);
      RgbImage got{whole.width, whole.height, {part->rgb.begin(), part->rgb.end()}};
      EXPECT_EQ(differing_bytes(got, whole, area), 0);
    }
    EXPECT_EQ(frame.error(), "");
    // Declined or not, the area at full size is there.
    RgbImage full;
    ASSERT_TRUE(decode_mjpeg(c.jpeg, full).ok());
    const PixelArea area{40, 30, 200, 180};
    const auto view = frame.full(area);
    ASSERT_TRUE(view);
    RgbImage got{full.width, full.height, {view->rgb.begin(), view->rgb.end()}};
    EXPECT_EQ(differing_bytes(got, full, area), 0);
  }
}

TEST(CameraFrameTest, OtherFormatsAreConvertedWholeAndBadFramesFail) {
  const std::vector<std::uint8_t> yuyv = {16, 128, 235, 128, 235, 128, 16, 128};
  CameraFrame frame;
  ASSERT_TRUE(frame.start({PixelFormat::Yuyv, 2, 2, 0, yuyv}).ok());
  EXPECT_EQ(frame.width(), 2);
  EXPECT_FALSE(frame.reduced(1));
  EXPECT_FALSE(frame.reduced_part({0, 0, 1, 1}, 2));
  const auto view = frame.full({0, 0, 1, 1});
  ASSERT_TRUE(view);
  EXPECT_EQ(view->rgb.size(), 12u);
  EXPECT_EQ(view->rgb[3], 255);  // the second pixel, white

  auto bad = frame.start({PixelFormat::Mjpeg, 640, 480, 0, {'n', 'o'}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("libjpeg fatal error: ", 0), 0u) << bad.error();
  // The next good frame decodes.
  const RawFrame good{PixelFormat::Mjpeg, 333, 251, 0, jpeg_cases()[1].jpeg};
  RgbImage whole;
  ASSERT_TRUE(decode_mjpeg(good.data, whole).ok());
  ASSERT_TRUE(frame.start(good).ok());
  const auto after = frame.full({0, 0, 333, 251});
  ASSERT_TRUE(after);
  EXPECT_TRUE(std::equal(after->rgb.begin(), after->rgb.end(), whole.pixels.begin(), whole.pixels.end()));
  auto short_yuyv = frame.start({PixelFormat::Yuyv, 640, 480, 0, yuyv});
  ASSERT_FALSE(short_yuyv.ok());
  EXPECT_NE(short_yuyv.error().find("too short"), std::string::npos);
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
