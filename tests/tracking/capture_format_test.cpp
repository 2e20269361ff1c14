#include "tracking/capture_format.h"

#include <gtest/gtest.h>

#include "tracking/frame_decode.h"

namespace talvor {
namespace {

using K = CaptureRequest::Kind;
constexpr auto M = PixelFormat::Mjpeg;
constexpr auto Y = PixelFormat::Yuyv;
constexpr auto N = PixelFormat::Nv12;
constexpr auto G = PixelFormat::Grey;

CameraMode mode(PixelFormat f, std::uint32_t w, std::uint32_t h, std::uint32_t fps) { return {f, w, h, 1, fps}; }

TEST(CaptureFormatTest, FiveCandidatesInOrder) {
  for (std::uint32_t code : {0u, 1u, 2u}) {
    const auto c = capture_candidates(code);
    ASSERT_EQ(c.size(), 5u);
    const std::uint32_t w = code == 1 ? 640 : 1280, h = code == 1 ? 480 : 720;
    EXPECT_EQ(c[0].kind, K::Closest);
    EXPECT_EQ(c[0].format, M);
    EXPECT_EQ(c[0].width, w);
    EXPECT_EQ(c[0].height, h);
    EXPECT_EQ(c[1].kind, K::Closest);
    EXPECT_EQ(c[1].format, Y);
    EXPECT_EQ(c[1].width, 640u);
    EXPECT_EQ(c[2].kind, K::Closest);
    EXPECT_EQ(c[2].format, M);
    EXPECT_EQ(c[2].height, 480u);
    EXPECT_EQ(c[3].kind, K::HighestRate);
    EXPECT_EQ(c[4].kind, K::ExactHighestRate);
    EXPECT_EQ(c[4].width, w);
    EXPECT_EQ(c[4].height, h);
  }
  const auto p = preview_requests();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].kind, K::Closest);
  EXPECT_EQ(p[0].format, M);
  EXPECT_EQ(p[0].width, 640u);
  EXPECT_EQ(p[1].format, Y);
  EXPECT_EQ(p[1].height, 480u);
  EXPECT_EQ(p[2].kind, K::HighestRate);
}

// A typical webcam: MJPEG up to 1080p at 30, YUYV fast only when small.
const std::vector<CameraMode> kWebcam = {
    mode(M, 1920, 1080, 30), mode(M, 1280, 720, 30), mode(M, 1280, 720, 15), mode(M, 640, 480, 30),
    mode(M, 640, 480, 60),   mode(Y, 640, 480, 30),  mode(Y, 1280, 720, 10), mode(Y, 320, 240, 60),
};
// No MJPEG at all; an infrared grey mode is the fastest.
const std::vector<CameraMode> kYuyvOnly = {
    mode(Y, 1280, 720, 10), mode(Y, 640, 480, 30), mode(Y, 800, 600, 20), mode(G, 640, 360, 90),
};
// Odd sizes only.
const std::vector<CameraMode> kOdd = {mode(M, 1280, 800, 25), mode(M, 1024, 768, 30), mode(N, 1280, 720, 15),
                                      mode(N, 1280, 720, 5)};

struct Pick {
  const char* what;
  const std::vector<CameraMode>* modes;
  CaptureRequest request;
  std::optional<CameraMode> want;
};

TEST(CaptureFormatTest, RequestsPickTheirMode) {
  const auto c720 = capture_candidates(0);
  const auto c480 = capture_candidates(1);
  const auto p = preview_requests();
  const std::vector<Pick> picks = {
      {"720p MJPEG", &kWebcam, c720[0], mode(M, 1280, 720, 30)},
      {"480 YUYV", &kWebcam, c720[1], mode(Y, 640, 480, 30)},
      {"480 MJPEG nearest 30", &kWebcam, c720[2], mode(M, 640, 480, 30)},
      {"highest rate, then largest", &kWebcam, c720[3], mode(M, 640, 480, 60)},
      {"exact 720p fastest", &kWebcam, c720[4], mode(M, 1280, 720, 30)},
      {"480 request on resolution 1", &kWebcam, c480[0], mode(M, 640, 480, 30)},
      {"no MJPEG", &kYuyvOnly, c720[0], std::nullopt},
      {"YUYV 480", &kYuyvOnly, c720[1], mode(Y, 640, 480, 30)},
      {"grey is fastest but not decodable", &kYuyvOnly, c720[3], mode(Y, 640, 480, 30)},
      {"exact 720p in YUYV", &kYuyvOnly, c720[4], mode(Y, 1280, 720, 10)},
      {"closest size to 720p", &kOdd, c720[0], mode(M, 1280, 800, 25)},
      {"closest size to 480", &kOdd, c720[2], mode(M, 1024, 768, 30)},
      {"no YUYV", &kOdd, c720[1], std::nullopt},
      {"exact 720p: only NV12, faster one", &kOdd, c720[4], mode(N, 1280, 720, 15)},
      {"no exact 480", &kOdd, c480[4], std::nullopt},
      {"preview MJPEG 480", &kWebcam, p[0], mode(M, 640, 480, 30)},
      {"preview YUYV 480", &kWebcam, p[1], mode(Y, 640, 480, 30)},
      {"preview highest rate", &kYuyvOnly, p[2], mode(Y, 640, 480, 30)},
  };
  for (const auto& pick : picks) {
    EXPECT_EQ(choose_mode(*pick.modes, pick.request, kDecodableFormats), pick.want) << pick.what;
  }
}

TEST(CaptureFormatTest, TiesAndEdges) {
  // Same rate and size in two formats: the earlier decodable format wins.
  const std::vector<CameraMode> same = {mode(Y, 640, 480, 30), mode(M, 640, 480, 30)};
  EXPECT_EQ(choose_mode(same, {K::HighestRate}, kDecodableFormats), mode(M, 640, 480, 30));
  EXPECT_EQ(choose_mode(same, {K::ExactHighestRate, M, 640, 480}, kDecodableFormats), mode(M, 640, 480, 30));
  // Rates compared exactly as fractions: 30000/1001 is below 30.
  const std::vector<CameraMode> ntsc = {{M, 1280, 720, 1001, 30000}, {M, 640, 480, 1, 30}};
  EXPECT_EQ(choose_mode(ntsc, {K::HighestRate}, kDecodableFormats), mode(M, 640, 480, 30));
  // At the closest size the rate nearest 30 wins, above or below.
  const std::vector<CameraMode> rates = {mode(M, 640, 480, 5), mode(M, 640, 480, 25), mode(M, 640, 480, 60)};
  EXPECT_EQ(choose_mode(rates, {K::Closest, M, 640, 480}, kDecodableFormats), mode(M, 640, 480, 25));
  // Nothing offered, or sizes of zero.
  EXPECT_EQ(choose_mode({}, {K::HighestRate}, kDecodableFormats), std::nullopt);
  const std::vector<CameraMode> zero = {mode(M, 0, 0, 30)};
  EXPECT_EQ(choose_mode(zero, {K::Closest, M, 640, 480}, kDecodableFormats), std::nullopt);
}

}  // namespace
}  // namespace talvor
