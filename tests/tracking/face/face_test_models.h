#pragma once
// Loading the tiny generated face models in tests.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "face_model_data.h"
#include "tracking/face/face_models.h"

namespace talvor::face_test {

inline std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<unsigned char> tiny_model(const std::string& name) {
  std::vector<unsigned char> bytes =
      read_bytes(std::string(TALVOR_TEST_MODELS_DIR) + "/" + name + ".onnx");
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// A face-shaped cloud of 468 points in centimetres (x right, y up, +z towards
// the viewer), standing in for the canonical face where its exact shape does
// not matter.
inline std::vector<float> stand_in_canonical_face() {
  std::vector<float> out;
  for (int k = 0; k < 468; ++k) {
    const double a = k * 2.399963;  // golden angle: points spread over the face
    const double r = std::sqrt((k + 0.5) / 468.0);
    const double x = 7.0 * r * std::cos(a), y = 9.0 * r * std::sin(a);
    out.push_back(static_cast<float>(x));
    out.push_back(static_cast<float>(y));
    out.push_back(static_cast<float>(5.0 * std::sqrt(std::max(0.0, 1 - r * r))));
  }
  return out;
}

inline std::vector<int> stand_in_blendshape_indices() {
  std::vector<int> out;
  for (int k = 0; k < 146; ++k) out.push_back(k < 136 ? k * 3 : 468 + (k - 136));
  return out;
}

inline std::vector<LandmarkWeight> stand_in_weights() {
  std::vector<LandmarkWeight> out;
  for (uint32_t k : {4u, 6u, 10u, 33u, 54u, 67u, 117u, 119u, 121u, 127u, 129u, 132u, 133u, 136u,
                     143u, 147u, 198u, 205u, 263u, 284u, 297u, 346u, 348u, 350u, 356u, 358u,
                     361u, 362u, 365u, 372u, 376u, 420u, 425u}) {
    out.push_back({k, 1.0f});
  }
  return out;
}

// The face geometry the program carries.
inline std::vector<float> canonical_face() {
  const auto points = models::canonical_face();
  return {points.begin(), points.end()};
}
inline std::vector<LandmarkWeight> landmark_weights() {
  return parse_landmark_weights(models::landmark_weights());
}

// Model bytes and geometry kept alive for a load.
struct TinyFace {
  std::vector<unsigned char> detector, landmarks, blendshapes;
  std::vector<float> canonical = stand_in_canonical_face();
  std::vector<int> indices = stand_in_blendshape_indices();

  explicit TinyFace(const std::string& detector_name = "detector",
                    const std::string& landmark_name = "landmarks",
                    const std::string& blendshape_name = "blendshapes")
      : detector(tiny_model(detector_name)),
        landmarks(tiny_model(landmark_name)),
        blendshapes(blendshape_name.empty() ? std::vector<unsigned char>{}
                                            : tiny_model(blendshape_name)) {}

  FaceModelSources sources() const {
    return {detector, landmarks, blendshapes, canonical, stand_in_weights(), indices};
  }
};

// A grey frame.
inline std::vector<uint8_t> grey_frame(int width, int height, uint8_t value = 128) {
  return std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, value);
}

}  // namespace talvor::face_test
