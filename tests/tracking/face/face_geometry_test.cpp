// Anchors, the crop, detector decoding and the region carried between frames.
#include "tracking/face/face_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <vector>

#include "tracking/face/face_crop_paths.h"

namespace talvor {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(DetectorAnchors, SitInTheirGridCells) {
  const std::vector<Anchor> anchors = detector_anchors();
  ASSERT_EQ(anchors.size(), 896u);
  struct Case {
    size_t index;
    float x, y;
  };
  const Case cases[] = {
      {0, 0.5f / 16, 0.5f / 16},     {1, 0.5f / 16, 0.5f / 16},   {2, 1.5f / 16, 0.5f / 16},
      {32, 0.5f / 16, 1.5f / 16},    {511, 15.5f / 16, 15.5f / 16}, {512, 0.5f / 8, 0.5f / 8},
      {517, 0.5f / 8, 0.5f / 8},     {518, 1.5f / 8, 0.5f / 8},   {895, 7.5f / 8, 7.5f / 8},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(anchors[c.index][0], c.x) << c.index;
    EXPECT_FLOAT_EQ(anchors[c.index][1], c.y) << c.index;
  }
}

TEST(NormalizeAngle, MapsIntoMinusPiToPi) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{0, 0},          {1, 1},           {kPi, -kPi},         {-kPi, -kPi},
                        {1.5f * kPi, -0.5f * kPi}, {2 * kPi + 0.1f, 0.1f}, {-2.5f * kPi, -0.5f * kPi}};
  for (const Case& c : cases) EXPECT_NEAR(normalize_angle(c.in), c.out, 1e-5) << c.in;
}

// A frame whose pixel (x, y) holds (x, y, x + y) scaled by 10.
std::vector<uint8_t> ramp_frame(int width, int height) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb.push_back(static_cast<uint8_t>(10 * x));
      rgb.push_back(static_cast<uint8_t>(10 * y));
      rgb.push_back(static_cast<uint8_t>(10 * (x + y)));
    }
  }
  return rgb;
}

float at(const std::vector<float>& t, int n, int row, int col, int channel) {
  return t[(static_cast<size_t>(row) * n + col) * 3 + channel];
}

TEST(FaceCrop, SameSizeUnrotatedCropCopiesThePixels) {
  const std::vector<uint8_t> rgb = ramp_frame(8, 8);
  const std::vector<float> t = face_crop_to_tensor(rgb, 8, 8, {4, 4, 8, 0}, 8);
  ASSERT_EQ(t.size(), 8u * 8 * 3);
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      EXPECT_FLOAT_EQ(at(t, 8, row, col, 0), 10.0f * col / 255) << row << "," << col;
      EXPECT_FLOAT_EQ(at(t, 8, row, col, 1), 10.0f * row / 255) << row << "," << col;
      EXPECT_FLOAT_EQ(at(t, 8, row, col, 2), 10.0f * (row + col) / 255);
    }
  }
}

TEST(FaceCrop, QuarterTurnTurnsTheImage) {
  const std::vector<uint8_t> rgb = ramp_frame(8, 8);
  const std::vector<float> t = face_crop_to_tensor(rgb, 8, 8, {4, 4, 8, kPi / 2}, 8);
  // Output (row, col) samples source x = 7 - row, y = col.
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      EXPECT_NEAR(at(t, 8, row, col, 0), 10.0f * (7 - row) / 255, 1e-5);
      EXPECT_NEAR(at(t, 8, row, col, 1), 10.0f * col / 255, 1e-5);
    }
  }
}

TEST(FaceCrop, HalfPixelShiftBlendsNeighboursAndOutsideCountsZero) {
  const std::vector<uint8_t> rgb = ramp_frame(4, 4);
  // Centre moved right by half a pixel: each sample sits between columns c and c + 1.
  const std::vector<float> t = face_crop_to_tensor(rgb, 4, 4, {2.5f, 2, 4, 0}, 4);
  for (int col = 0; col < 3; ++col) {
    EXPECT_NEAR(at(t, 4, 0, col, 0), 10.0f * (col + 0.5f) / 255, 1e-6) << col;
  }
  // The last column's right neighbour is outside: only half of pixel 3 remains.
  EXPECT_NEAR(at(t, 4, 0, 3, 0), 0.5f * 30 / 255, 1e-6);
}

TEST(FaceCrop, RegionsOffTheFrameOrUnusableGiveZeros) {
  const std::vector<uint8_t> rgb(4 * 4 * 3, 255);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const FaceRegion regions[] = {
      {100, 100, 4, 0}, {-50, 2, 8, 1}, {nan, 2, 4, 0}, {2, 2, inf, 0}, {2, 2, 4, nan}, {1e30f, 2, 4, 0}};
  for (const FaceRegion& r : regions) {
    const std::vector<float> t = face_crop_to_tensor(rgb, 4, 4, r, 4);
    for (float v : t) ASSERT_EQ(v, 0.0f) << r.center_x << " " << r.size << " " << r.rotation;
  }
  // A frame shorter than its size reads nothing.
  const std::vector<float> t = face_crop_to_tensor(std::span(rgb).first(10), 4, 4, {2, 2, 4, 0}, 4);
  for (float v : t) ASSERT_EQ(v, 0.0f);
}

// The crop one sample at a time, written plainly: the fast path must give
// these values to the bit (the landmark model sees them).
std::vector<float> plain_crop(const std::vector<uint8_t>& rgb, int width, int height, const FaceRegion& region,
                              int n) {
  std::vector<float> out(static_cast<size_t>(n) * n * 3, 0.0f);
  const float c = std::cos(region.rotation), s = std::sin(region.rotation);
  const float pitch = region.size / static_cast<float>(n);
  const float first = (0.5f / static_cast<float>(n) - 0.5f) * region.size;
  const auto at = [&](int px, int py, int ch) -> float {
    if (px < 0 || py < 0 || px >= width || py >= height) return 0;
    return rgb[(static_cast<size_t>(py) * width + px) * 3 + ch];
  };
  for (int i = 0; i < n; ++i) {
    const float v = first + static_cast<float>(i) * pitch;
    const float row_x = region.center_x + first * c - v * s - 0.5f;
    const float row_y = region.center_y + first * s + v * c - 0.5f;
    for (int j = 0; j < n; ++j) {
      const float x = row_x + static_cast<float>(j) * (pitch * c);
      const float y = row_y + static_cast<float>(j) * (pitch * s);
      float* dst = &out[(static_cast<size_t>(i) * n + j) * 3];
      if (!(x > -1.0f && x < width && y > -1.0f && y < height)) continue;
      const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
      const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
      // Interpolated in turn inside the frame; as a weighted sum at its edge,
      // and at its very last pixel, which the fast path cannot read four
      // bytes at a time.
      const size_t last_byte = (static_cast<size_t>(y0) + 1) * width * 3 + (static_cast<size_t>(x0) + 1) * 3 + 3;
      const bool inside = x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height && last_byte < rgb.size();
      for (int ch = 0; ch < 3; ++ch) {
        if (inside) {
          const float a = at(x0, y0, ch), b = at(x0 + 1, y0, ch), cc = at(x0, y0 + 1, ch), d = at(x0 + 1, y0 + 1, ch);
          const float top = a + fx * (b - a), bottom = cc + fx * (d - cc);
          dst[ch] = (top + fy * (bottom - top)) * (1.0f / 255.0f);
        } else {
          const float sum = (1 - fx) * (1 - fy) * at(x0, y0, ch) + fx * (1 - fy) * at(x0 + 1, y0, ch) +
                            (1 - fx) * fy * at(x0, y0 + 1, ch) + fx * fy * at(x0 + 1, y0 + 1, ch);
          dst[ch] = sum * (1.0f / 255.0f);
        }
      }
    }
  }
  return out;
}

TEST(FaceCrop, GivesThePlainSamplesToTheBit) {
  constexpr int kW = 97, kH = 61;  // odd sizes: rows do not line up with vectors
  std::vector<uint8_t> frame(kW * kH * 3);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 37 + i / 11);
  uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
  };
  for (int k = 0; k < 300; ++k) {
    // Regions inside, across the edges and mostly outside, turned every way.
    const FaceRegion r{next() * 140 - 20, next() * 100 - 20, 2 + next() * 120, (next() - 0.5f) * 7};
    for (int n : {5, 16, 31}) {
      const std::vector<float> got = face_crop_to_tensor(frame, kW, kH, r, n);
      const std::vector<float> want = plain_crop(frame, kW, kH, r, n);
      ASSERT_EQ(got.size(), want.size());
      for (size_t e = 0; e < got.size(); ++e) {
        ASSERT_EQ(got[e], want[e]) << "region " << r.center_x << ", " << r.center_y << " size " << r.size
                                   << " angle " << r.rotation << ", n " << n << ", value " << e;
      }
    }
  }
}

// Each instruction-set path this machine can take gives the plain samples to
// the bit, on regions chosen for the paths' edges: blocks of eight and four
// that straddle the frame's border or its last two columns, exact quarter and
// half turns, rows of samples wholly outside, tiny and huge regions, and
// crop sides that leave a few samples after the last whole block.
TEST(FaceCrop, EveryPathGivesThePlainSamplesToTheBit) {
  using detail::CropPath;
  struct Frame {
    int width, height;
  };
  // One pixel wide or high, odd sizes, and a frame wider than any block.
  const Frame frames[] = {{97, 61}, {1, 1}, {2, 9}, {9, 2}, {3, 3}, {640, 48}};
  struct Case {
    float x, y, size, rotation;  // centre and size as fractions of the frame's width and height
  };
  const Case cases[] = {
      {0.5f, 0.5f, 0.8f, 0},          {0.5f, 0.5f, 0.8f, kPi / 2},   {0.5f, 0.5f, 0.8f, -kPi / 2},
      {0.5f, 0.5f, 0.8f, kPi},        {0.5f, 0.5f, 0.8f, -kPi},      {0.5f, 0.5f, 1.0f, 0},
      {0.5f, 0.5f, 1.5f, 0.2f},       {0.0f, 0.0f, 0.6f, 0.1f},      {1.0f, 1.0f, 0.6f, -0.1f},
      {0.9f, 0.5f, 0.5f, 0},          {0.1f, 0.5f, 0.5f, 0},         {0.5f, 0.95f, 0.5f, 0.01f},
      {0.5f, 0.5f, 0.01f, 0.3f},      {0.5f, 0.5f, 30.0f, 0.7f},     {0.5f, 0.5f, 1e6f, 0},
      {3.0f, 0.5f, 0.5f, 0},          {0.5f, -2.0f, 0.5f, 0},        {0.5f, 0.5f, -0.8f, 1.0f},
      {0.5f, 0.5f, 0.8f, 0.785f},     {0.3f, 0.7f, 0.9f, -2.5f},     {0.999f, 0.5f, 0.3f, 0},
  };
  std::vector<CropPath> paths;
  for (CropPath p : {CropPath::scalar, CropPath::sse2, CropPath::avx2}) {
    if (detail::crop_path_available(p)) paths.push_back(p);
  }
  if (paths.size() < 3) std::printf("the crop's AVX2 path is not checked on this machine\n");
  for (const Frame& fr : frames) {
    std::vector<uint8_t> frame(static_cast<size_t>(fr.width) * fr.height * 3);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 37 + i / 11);
    for (const Case& c : cases) {
      const FaceRegion r{c.x * fr.width, c.y * fr.height, c.size * std::max(fr.width, fr.height), c.rotation};
      for (int n : {1, 3, 4, 7, 8, 9, 12, 17, 33}) {
        const std::vector<float> want = plain_crop(frame, fr.width, fr.height, r, n);
        for (CropPath path : paths) {
          std::vector<float> got(want.size(), -1.0f);
          detail::face_crop_to_tensor(path, frame, fr.width, fr.height, r, n, got);
          for (size_t e = 0; e < got.size(); ++e) {
            ASSERT_EQ(got[e], want[e]) << "path " << static_cast<int>(path) << ", frame " << fr.width << "x"
                                       << fr.height << ", region " << r.center_x << ", " << r.center_y << " size "
                                       << r.size << " angle " << r.rotation << ", n " << n << ", value " << e;
          }
        }
      }
    }
  }
}

// Only the pixels face_crop_area names reach the crop: a frame garbled
// everywhere else crops the same.
TEST(FaceCropArea, HoldsEveryPixelTheCropReads) {
  constexpr int kW = 160, kH = 120;
  std::vector<uint8_t> frame(kW * kH * 3);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + i / 5);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FaceRegion regions[] = {
      {80, 60, 40, 0},        {80.5f, 60.25f, 40, 0.3f}, {33.7f, 90.1f, 57.3f, -2.5f}, {80, 60, 50, kPi / 4},
      {5, 5, 30, 1.0f},       {150, 115, 60, -0.7f},     {80, 60, 3, 0.1f},            {80, 60, 400, 0.2f},
      {-30, 60, 40, 0},       {80, 60, -40, 0.4f},       {nan, 60, 40, 0},             {80, 60, 40, nan},
  };
  for (const FaceRegion& r : regions) {
    SCOPED_TRACE(::testing::Message() << r.center_x << ", " << r.center_y << " size " << r.size << " angle "
                                      << r.rotation);
    const PixelArea a = face_crop_area(r, kW, kH);
    EXPECT_LE(0, a.x0);
    EXPECT_LE(a.x1, kW);
    EXPECT_LE(0, a.y0);
    EXPECT_LE(a.y1, kH);
    std::vector<uint8_t> garbled = frame;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (x < a.x0 || x >= a.x1 || y < a.y0 || y >= a.y1)
          for (int k = 0; k < 3; ++k) garbled[(y * kW + x) * 3 + k] ^= 0xFF;
    for (int n : {16, 64}) {
      EXPECT_EQ(face_crop_to_tensor(garbled, kW, kH, r, n), face_crop_to_tensor(frame, kW, kH, r, n)) << n;
    }
  }
  // A small region asks for a small part of the frame.
  const PixelArea a = face_crop_area({80, 60, 20, 0}, kW, kH);
  EXPECT_LE(a.x1 - a.x0, 24);
  EXPECT_LE(a.y1 - a.y0, 24);
}

TEST(DetectorInput, Letterboxes1280x720WithMinusOneBands) {
  const int w = 1280, h = 720;
  const std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 255);
  std::vector<float> input(128 * 128 * 3, 7.0f);
  detector_input(rgb, w, h, input);
  // The 1280-pixel square reaches 280 pixels above and below the frame: rows
  // 0-27 and 100-127 sample no pixel of it, rows 28-99 only pixels inside.
  for (int row = 0; row < 128; ++row) {
    const float expected = (row <= 27 || row >= 100) ? -1.0f : 1.0f;
    for (int col = 0; col < 128; ++col) {
      for (int ch = 0; ch < 3; ++ch) {
        ASSERT_FLOAT_EQ(at(input, 128, row, col, ch), expected) << row << "," << col;
      }
    }
  }
}

TEST(DetectorScore, ClampsAndThresholds) {
  EXPECT_EQ(detector_score(-1000), detector_score(-100));
  EXPECT_EQ(detector_score(101), 1.0f);
  EXPECT_EQ(detector_score(1e30f), 1.0f);
  EXPECT_EQ(detector_score(0), 0.5f);
  EXPECT_NEAR(detector_score(2), 1 / (1 + std::exp(-2.0f)), 1e-7);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> scores;
    size_t anchors;
    std::optional<size_t> best;
  };
  const Case cases[] = {
      {{0, 0, 0}, 896, std::nullopt},             // exactly 0.5 never counts
      {{-1000, -5, -0.01f}, 896, std::nullopt},   // nothing above 0.5
      {{0.1f, 3, 3, 2}, 896, 1},                  // a tie goes to the lower index
      {{1000, 150, 101}, 896, 0},                 // every raw value above 100 scores 1
      {{150, 1000}, 896, 0},
      {{nan, 1}, 896, 1},
      {{-3, -3, 9}, 2, std::nullopt},             // no more scores than anchors are read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(best_anchor(c.scores, c.anchors), c.best) << ::testing::PrintToString(c.scores);
  }
}

TEST(DecodeDetection, BoxAndKeypointsGiveTheRegion) {
  const std::vector<Anchor> anchors = detector_anchors();
  std::vector<float> scores(896, -10);
  std::vector<float> regressors(896 * 16, 0);
  const size_t best = 600;  // anchor (0.5/8 + k/8 ...)
  scores[best] = 3;
  const float r[8] = {12.8f, -6.4f, 32, 16, 0, 0, 10, 10};  // keypoints 45° down-right
  std::copy(std::begin(r), std::end(r), regressors.begin() + best * 16);
  const auto region = decode_detection(regressors, scores, anchors, 640, 480);
  ASSERT_TRUE(region);
  const Anchor a = anchors[best];
  EXPECT_NEAR(region->center_x, 320 + 640 * (a[0] + 0.1f - 0.5f), 1e-3);
  EXPECT_NEAR(region->center_y, 240 + 640 * (a[1] - 0.05f - 0.5f), 1e-3);
  EXPECT_NEAR(region->size, 1.5f * 640 * 0.25f, 1e-3);
  EXPECT_NEAR(region->rotation, kPi / 4, 1e-5);
}

TEST(DecodeDetection, TooFewRegressorsForTheBestAnchorIsNoFace) {
  const std::vector<Anchor> anchors = detector_anchors();
  std::vector<float> scores(896, -10);
  scores[20] = 5;
  struct Case {
    size_t regressor_values;
    bool face;
  };
  const Case cases[] = {{0, false}, {16 * 20, false}, {16 * 21 - 1, false}, {16 * 21, true}};
  for (const Case& c : cases) {
    const std::vector<float> regressors(c.regressor_values, 1.0f);
    EXPECT_EQ(decode_detection(regressors, scores, anchors, 640, 480).has_value(), c.face)
        << c.regressor_values;
  }
}

TEST(DecodeLandmarks, MapsCropPixelsThroughTheRotatedRegion) {
  const FaceRegion region{300, 200, 96, kPi / 2};
  // N = 192, so one crop pixel is half a frame pixel.
  const std::vector<float> raw = {96, 96, 4, 106, 96, -2, 96, 116, 0};
  const std::vector<FacePoint> points = decode_landmarks(raw, 3, 192, region);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[0].x, 300, 1e-4);
  EXPECT_NEAR(points[0].y, 200, 1e-4);
  EXPECT_NEAR(points[0].z, 2, 1e-6);
  EXPECT_NEAR(points[1].x, 300, 1e-4);  // +x in the crop is +y in the frame
  EXPECT_NEAR(points[1].y, 205, 1e-4);
  EXPECT_NEAR(points[1].z, -1, 1e-6);
  EXPECT_NEAR(points[2].x, 290, 1e-4);  // +y in the crop is -x in the frame
  EXPECT_NEAR(points[2].y, 200, 1e-4);
}

TEST(RegionFromLandmarks, FollowsTheEyeLineAndTheExtent) {
  // A 40×20 rectangle of points turned by 30°, eye corners on its long axis.
  const float theta = kPi / 6;
  const float cx = 150, cy = 90;
  const auto place = [&](float u, float v) {
    return FacePoint{cx + u * std::cos(theta) - v * std::sin(theta),
                     cy + u * std::sin(theta) + v * std::cos(theta), 0};
  };
  std::vector<FacePoint> points(478, place(0, 0));
  points[0] = place(-20, -10);
  points[1] = place(20, 10);
  points[33] = place(-10, -3);
  points[263] = place(10, -3);
  points[470] = place(500, 500);  // iris points are not part of the extent
  const FaceRegion r = region_from_landmarks(points);
  EXPECT_NEAR(r.rotation, theta, 1e-5);
  EXPECT_NEAR(r.center_x, cx, 1e-3);
  EXPECT_NEAR(r.center_y, cy, 1e-3);
  EXPECT_NEAR(r.size, 60, 1e-3);
}

}  // namespace
}  // namespace talvor
