// The embedded face models run through ONNX Runtime: their interface, the
// detector against an independent conversion of the same network, and the
// landmark model on the real face fixture, and both against their plain form.
#include "face_model_data.h"
#include "model_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

namespace m = talvor::models;
using talvor::test::Image;
using talvor::test::OnnxModel;
using talvor::test::TensorInfo;

constexpr int kDetectorSize = 128;
constexpr int kAnchors = 896;

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

struct Region {
  float cx = 0, cy = 0, size = 0, angle = 0;
};

// The detector's input from a square of the frame, values 2v - 1.
std::vector<float> detector_crop(const Image& image, const Region& square) {
  std::vector<float> tensor = talvor::test::crop_square(image, square.cx, square.cy, square.size,
                                                        square.angle, kDetectorSize);
  for (float& v : tensor) v = 2.0f * v - 1.0f;
  return tensor;
}

// The frame's centred square, as the program letterboxes it for the detector.
Region letterbox(const Image& image) {
  return {image.width / 2.0f, image.height / 2.0f,
          static_cast<float>(std::max(image.width, image.height)), 0.0f};
}

std::vector<float> detector_input(const Image& image) {
  return detector_crop(image, letterbox(image));
}

const std::vector<std::int64_t> kDetectorShape{1, kDetectorSize, kDetectorSize, 3};

Image fixture() { return talvor::test::read_jpeg(TALVOR_FACE_FIXTURE); }

Image blank_frame() {
  Image image{640, 480, {}};
  image.rgb.assign(640 * 480 * 3, 0);
  return image;
}

Image noise_frame() {
  Image image{640, 480, {}};
  std::mt19937 random(7);
  image.rgb.resize(640 * 480 * 3);
  for (std::uint8_t& v : image.rgb) v = static_cast<std::uint8_t>(random() & 0xFF);
  return image;
}

// Anchor centres: a 16x16 grid with 2 anchors a cell, then 8x8 with 6.
std::vector<std::pair<float, float>> anchors() {
  std::vector<std::pair<float, float>> out;
  for (auto [grid, per_cell] : {std::pair{16, 2}, std::pair{8, 6}})
    for (int row = 0; row < grid; ++row)
      for (int col = 0; col < grid; ++col)
        for (int k = 0; k < per_cell; ++k)
          out.emplace_back((col + 0.5f) / grid, (row + 0.5f) / grid);
  return out;
}

// An anchor's box in pixels of the detector's input: centre, size, then six
// keypoints (x, y); the program only scales these to the frame.
std::array<float, 16> decoded_box(const float* regressors, std::pair<float, float> anchor) {
  std::array<float, 16> box;
  for (int k = 0; k < 16; ++k) {
    const float origin = k == 2 || k == 3 ? 0.0f : (k % 2 == 0 ? anchor.first : anchor.second);
    box[k] = origin * kDetectorSize + regressors[k];
  }
  return box;
}

float normalized(float angle) {
  const float two_pi = 2.0f * std::numbers::pi_v<float>;
  return angle - two_pi * std::floor((angle + std::numbers::pi_v<float>) / two_pi);
}

void expect_shape(const std::vector<TensorInfo>& tensors, const std::string& name,
                  const std::vector<std::int64_t>& shape) {
  const auto it = std::find_if(tensors.begin(), tensors.end(),
                               [&](const TensorInfo& t) { return t.name == name; });
  ASSERT_NE(it, tensors.end()) << "no tensor " << name;
  EXPECT_EQ(it->shape, shape) << name;
}

TEST(ConvertedModels, DetectorHasTheRuntimeInterface) {
  OnnxModel model(m::detector_onnx());
  ASSERT_EQ(model.error(), "");
  const auto inputs = model.inputs();
  ASSERT_EQ(inputs.size(), 1u);
  expect_shape(inputs, "input", {1, 128, 128, 3});
  const auto outputs = model.outputs();
  EXPECT_EQ(outputs.size(), 2u);
  expect_shape(outputs, "regressors", {1, 896, 16});
  expect_shape(outputs, "classificators", {1, 896, 1});
}

TEST(ConvertedModels, LandmarkModelHasTheRuntimeInterface) {
  OnnxModel model(m::landmark_onnx());
  ASSERT_EQ(model.error(), "");
  const std::int64_t n = m::landmark_input_size(), p = m::landmark_points();
  const auto inputs = model.inputs();
  ASSERT_EQ(inputs.size(), 1u);
  expect_shape(inputs, "input_12", {1, n, n, 3});
  const auto outputs = model.outputs();
  expect_shape(outputs, "Identity", {1, 1, 1, 3 * p});
  expect_shape(outputs, "Identity_1", {1, 1, 1, 1});
}

using Outputs = std::map<std::string, std::vector<float>>;

float largest_difference(std::span<const float> a, std::span<const float> b) {
  float worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// Scores as the program thresholds them: after the sigmoid, so that logits in
// the hundreds, which round coarsely, no longer count.
float score_difference(const Outputs& a, const Outputs& b) {
  std::vector<float> x = a.at("classificators"), y = b.at("classificators");
  for (float& v : x) v = sigmoid(v);
  for (float& v : y) v = sigmoid(v);
  return largest_difference(x, y);
}

// Boxes and keypoints of the anchors the program may pick (above a half in
// either run); the others carry values of no use, some in the tens of thousands.
float box_difference(const Outputs& a, const Outputs& b) {
  const std::vector<float>& score_a = a.at("classificators");
  const std::vector<float>& score_b = b.at("classificators");
  const std::vector<float>& box_a = a.at("regressors");
  const std::vector<float>& box_b = b.at("regressors");
  const auto centres = anchors();
  float worst = 0;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    if (std::max(sigmoid(score_a[i]), sigmoid(score_b[i])) <= 0.5f) continue;
    worst = std::max(worst, largest_difference(decoded_box(&box_a[i * 16], centres[i]),
                                               decoded_box(&box_b[i * 16], centres[i])));
  }
  return worst;
}

// Landmarks in crop pixels (x, y and depth).
float landmark_difference(const Outputs& a, const Outputs& b) {
  return largest_difference(a.at("Identity"), b.at("Identity"));
}

// The face flag's logit stays within tens, and its sigmoid is near 0 or 1 on
// every input here, where a change hardly moves it; an error that moves the
// logit here moves the flag of a half-hidden face.
float flag_difference(const Outputs& a, const Outputs& b) {
  return std::abs(a.at("Identity_1")[0] - b.at("Identity_1")[0]);
}

// What the program reads from a model's outputs, and how far two runs may differ in it.
struct Reading {
  const char* name;
  float tolerance;
  float (*difference)(const Outputs&, const Outputs&);
};

// Each tolerance is twenty times the largest difference measured between the
// plain model at the runtime's default and at no graph optimisation (other
// kernels, so other rounding, as on another processor) on these inputs and 81
// more crops and 8 noise frames; the embedded form, and an independent
// conversion of the detector, stray no further. A
// constant of 1e-2, about a percent of a bias, leaking into one channel of a
// middle layer moves the detector's boxes by 6e-2 px and its scores by 2e-3,
// the landmarks by 5e-2 px and the face flag by 2e-2: 20 to 200 times the tolerance.
const Reading kDetectorReadings[] = {{"scores", 1.5e-5f, score_difference},
                                     {"boxes (input px)", 3e-4f, box_difference}};
const Reading kLandmarkReadings[] = {{"landmarks (crop px)", 2e-3f, landmark_difference},
                                     {"face flag (logit)", 6e-4f, flag_difference}};

using Inputs = std::vector<std::pair<std::string, std::vector<float>>>;

// A model's inputs: `square` of the face fixture, crops shifted, zoomed and
// turned from it, and `frame_square` of a blank and a noise frame.
Inputs varied_inputs(std::vector<float> (*crop)(const Image&, const Region&), const Image& face,
                     const Region& square, const Region& frame_square) {
  struct Framing {
    const char* label;
    float dx, dy, scale, turn;  // dx, dy in sides of the square
  };
  const Framing framings[] = {
      {"fixture", 0, 0, 1, 0},      {"shifted", 0.15f, -0.1f, 1, 0},
      {"zoomed in", 0, 0, 0.7f, 0}, {"zoomed out", 0, 0, 1.4f, 0},
      {"turned", 0, 0, 1, 0.5f},    {"turned back", -0.1f, 0.05f, 1.1f, -0.4f}};
  Inputs out;
  for (const Framing& f : framings)
    out.emplace_back(f.label, crop(face, Region{square.cx + f.dx * square.size, square.cy + f.dy * square.size,
                                                f.scale * square.size, square.angle + f.turn}));
  out.emplace_back("blank", crop(blank_frame(), frame_square));
  out.emplace_back("noise", crop(noise_frame(), frame_square));
  return out;
}

std::vector<float> landmark_crop(const Image& image, const Region& r) {
  return talvor::test::crop_square(image, r.cx, r.cy, r.size, r.angle, m::landmark_input_size());
}

// Prints each reading's difference between `got` and `want` (and beside it
// `rounded`'s, when given), then checks it against its tolerance.
void expect_readings(std::span<const Reading> readings, const std::string& label, const Outputs& got,
                     const Outputs& want, const Outputs* rounded = nullptr) {
  std::printf("[ %s ]", label.c_str());
  const char* separator = " ";
  for (const Reading& reading : readings) {
    std::printf("%s%s %.3g", separator, reading.name, reading.difference(got, want));
    if (rounded) std::printf(" (rounding %.3g)", reading.difference(*rounded, want));
    separator = "; ";
  }
  std::printf("\n");
  for (const Reading& reading : readings)
    EXPECT_LE(reading.difference(got, want), reading.tolerance) << reading.name;
}

// The reference is an independent conversion of the same detector; it splits
// each output into the 512 anchors of the fine grid and the 384 of the coarse
// one. Compared as the program reads the outputs, on the inputs the plain
// forms are compared on.
TEST(ConvertedModels, DetectorAgreesWithTheReferenceConversion) {
  const std::vector<unsigned char> reference_bytes = talvor::test::read_file(TALVOR_REFERENCE_DETECTOR);
  ASSERT_FALSE(reference_bytes.empty()) << TALVOR_REFERENCE_DETECTOR;
  OnnxModel reference(reference_bytes);
  ASSERT_EQ(reference.error(), "");
  OnnxModel ours(m::detector_onnx());
  ASSERT_EQ(ours.error(), "");
  const Image face = fixture();
  ASSERT_GT(face.width, 0);

  for (const auto& [label, input] : varied_inputs(detector_crop, face, letterbox(face), letterbox(blank_frame()))) {
    SCOPED_TRACE(label);
    const Outputs mine = ours.run("input", input, kDetectorShape);
    ASSERT_EQ(ours.error(), "");
    const Outputs theirs = reference.run("input:0", input, kDetectorShape);
    ASSERT_EQ(reference.error(), "");

    // The reference's outputs by size: scores 512 and 384, regressors 512x16 and 384x16.
    std::map<std::size_t, std::vector<float>> by_size;
    for (auto& [name, values] : theirs) by_size[values.size()] = values;
    ASSERT_EQ(by_size.size(), 4u);
    std::vector<float> scores = by_size[512], boxes = by_size[512 * 16];
    scores.insert(scores.end(), by_size[384].begin(), by_size[384].end());
    boxes.insert(boxes.end(), by_size[384 * 16].begin(), by_size[384 * 16].end());
    ASSERT_EQ(mine.at("classificators").size(), static_cast<std::size_t>(kAnchors));
    ASSERT_EQ(mine.at("regressors").size(), static_cast<std::size_t>(kAnchors) * 16);
    ASSERT_EQ(scores.size(), static_cast<std::size_t>(kAnchors));
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(kAnchors) * 16);
    expect_readings(kDetectorReadings, std::string("reference ") + label, mine,
                    Outputs{{"classificators", scores}, {"regressors", boxes}});
  }
}

TEST(ConvertedModels, DetectorFindsNoFaceInABlankFrame) {
  OnnxModel ours(m::detector_onnx());
  auto out = ours.run("input", detector_input(blank_frame()), kDetectorShape);
  ASSERT_EQ(ours.error(), "");
  const std::vector<float>& raw = out["classificators"];
  ASSERT_EQ(raw.size(), static_cast<std::size_t>(kAnchors));
  for (float x : raw) EXPECT_LE(sigmoid(x), 0.5f);
}

// The fixture's face found by the detector, decoded into a crop region.
Region detect_face(const Image& image) {
  OnnxModel detector(m::detector_onnx());
  auto out = detector.run("input", detector_input(image), kDetectorShape);
  EXPECT_EQ(detector.error(), "");
  const std::vector<float>& raw = out["classificators"];
  const std::vector<float>& reg = out["regressors"];
  if (raw.size() != static_cast<std::size_t>(kAnchors) || reg.size() != raw.size() * 16) return {};
  int best = -1;
  for (int i = 0; i < kAnchors; ++i)
    if (sigmoid(raw[i]) > 0.5f && (best < 0 || raw[i] > raw[best])) best = i;
  EXPECT_GE(best, 0) << "no face in the fixture";
  if (best < 0) return {};
  const auto box = decoded_box(&reg[static_cast<std::size_t>(best) * 16], anchors()[best]);
  const float scale = static_cast<float>(std::max(image.width, image.height)) / kDetectorSize;
  Region region;
  region.cx = image.width / 2.0f + scale * (box[0] - kDetectorSize / 2.0f);
  region.cy = image.height / 2.0f + scale * (box[1] - kDetectorSize / 2.0f);
  region.size = 1.5f * scale * std::max(box[2], box[3]);
  region.angle = normalized(-std::atan2(-(box[7] - box[5]), box[6] - box[4]));
  return region;
}

void draw_dot(Image& image, float x, float y, std::array<std::uint8_t, 3> colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
      if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
      std::copy(colour.begin(), colour.end(),
                image.rgb.begin() + (static_cast<std::ptrdiff_t>(py) * image.width + px) * 3);
    }
}

TEST(ConvertedModels, LandmarkModelPlacesTheFixturesFace) {
  const Image face = fixture();
  ASSERT_GT(face.width, 0);
  const Region region = detect_face(face);
  ASSERT_GT(region.size, 0.0f);

  const int n = m::landmark_input_size();
  const int points = m::landmark_points();
  OnnxModel model(m::landmark_onnx());
  ASSERT_EQ(model.error(), "");
  auto out = model.run("input_12",
                       talvor::test::crop_square(face, region.cx, region.cy, region.size,
                                                 region.angle, n),
                       {1, n, n, 3});
  ASSERT_EQ(model.error(), "");
  const std::vector<float>& mesh = out["Identity"];
  ASSERT_EQ(mesh.size(), static_cast<std::size_t>(points) * 3);
  ASSERT_EQ(out["Identity_1"].size(), 1u);
  const float score = sigmoid(out["Identity_1"][0]);
  EXPECT_GT(score, 0.5f);

  // Crop pixels back to frame pixels.
  std::vector<std::pair<float, float>> xy;
  const float s = region.size / n, c = std::cos(region.angle), sn = std::sin(region.angle);
  for (int k = 0; k < points; ++k) {
    const float dx = mesh[k * 3] - n / 2.0f, dy = mesh[k * 3 + 1] - n / 2.0f;
    xy.emplace_back(region.cx + s * (dx * c - dy * sn), region.cy + s * (dx * sn + dy * c));
  }
  // Eye corners either side of the nose tip, the nose tip below both.
  EXPECT_LT(xy[33].first, xy[1].first);
  EXPECT_LT(xy[1].first, xy[263].first);
  EXPECT_GT(xy[1].second, xy[33].second);
  EXPECT_GT(xy[1].second, xy[263].second);

  Image overlay = face;
  for (const auto& [x, y] : xy) draw_dot(overlay, x, y, {0, 255, 0});
  for (int k : {1, 33, 263}) draw_dot(overlay, xy[k].first, xy[k].second, {255, 0, 0});
  const std::string path = std::string(TALVOR_TEST_OUTPUT_DIR) + "/face_landmarks_overlay.png";
  EXPECT_TRUE(talvor::test::write_png(path, overlay)) << path;
  std::printf("face score %.4f, region centre (%.1f, %.1f) size %.1f angle %.3f\n", score,
              region.cx, region.cy, region.size, region.angle);
  std::printf("overlay: %s\n", path.c_str());
}

// The embedded models are written for the runtime's blocked layout (PReLU
// through Relu and 1x1 convolutions, channel padding as a copying or a split
// convolution, zero channels up to whole blocks); they must give what the
// plain conversion of the same network gives, but for rounding. Each model sees
// its square of the fixture, crops shifted, zoomed and turned from it, and a
// blank and a noise frame.
TEST(ConvertedModels, ModelsGiveTheOutputsOfTheirPlainForm) {
  const Image face = fixture();
  const Region region = detect_face(face);
  ASSERT_GT(region.size, 0.0f);
  const int n = m::landmark_input_size();

  struct Case {
    const char* model;
    std::string plain_path;
    std::span<const unsigned char> embedded;
    const char* input_name;
    std::vector<std::int64_t> shape;
    std::vector<std::pair<const char*, std::size_t>> outputs;  // name, values
    std::span<const Reading> readings;
    Inputs inputs;
  };
  const Case cases[] = {
      {"detector", TALVOR_DETECTOR_PLAIN_MODEL, m::detector_onnx(), "input", kDetectorShape,
       {{"regressors", kAnchors * 16}, {"classificators", kAnchors}}, kDetectorReadings,
       varied_inputs(detector_crop, face, letterbox(face), letterbox(blank_frame()))},
      {"landmarks", TALVOR_LANDMARK_PLAIN_MODEL, m::landmark_onnx(), "input_12", {1, n, n, 3},
       {{"Identity", m::landmark_points() * 3}, {"Identity_1", 1}}, kLandmarkReadings,
       varied_inputs(landmark_crop, face, region, Region{320, 240, 480, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    if (c.plain_path.empty()) {
      std::printf("[ %s ] not converted by this build, skipped\n", c.model);
      continue;
    }
    const std::vector<unsigned char> plain_bytes = talvor::test::read_file(c.plain_path);
    OnnxModel plain(plain_bytes), unoptimised(plain_bytes, ORT_DISABLE_ALL), ours(c.embedded);
    for (const OnnxModel* model : {&plain, &unoptimised, &ours}) ASSERT_EQ(model->error(), "");
    for (const auto& [label, input] : c.inputs) {
      SCOPED_TRACE(label);
      const Outputs want = plain.run(c.input_name, input, c.shape);
      const Outputs rounded = unoptimised.run(c.input_name, input, c.shape);
      const Outputs got = ours.run(c.input_name, input, c.shape);
      for (const OnnxModel* model : {&plain, &unoptimised, &ours}) ASSERT_EQ(model->error(), "");
      for (const auto& [output, size] : c.outputs)
        for (const Outputs* run : {&want, &rounded, &got}) {
          const auto it = run->find(output);
          ASSERT_TRUE(it != run->end() && it->second.size() == size) << output;
        }
      // Beside each difference, the plain model's own between optimisation levels.
      expect_readings(c.readings, std::string(c.model) + " " + label, got, want, &rounded);
    }
  }
}

}  // namespace
