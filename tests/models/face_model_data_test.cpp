// The tables compiled into talvor_models: sizes, layout and known values.
#include "face_model_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

namespace m = talvor::models;

TEST(FaceModelData, CanonicalFaceIs468PointsInCentimetres) {
  const auto face = m::canonical_face();
  ASSERT_EQ(face.size(), 468u * 3u);
  EXPECT_FLOAT_EQ(face[0], 0.0f);
  EXPECT_FLOAT_EQ(face[1], -3.406404f);
  EXPECT_FLOAT_EQ(face[2], 5.979507f);
  // Landmark 263 is the face's left eye corner, on +x; 33 mirrors it on -x.
  EXPECT_GT(face[263 * 3], 0.0f);
  EXPECT_FLOAT_EQ(face[33 * 3], -face[263 * 3]);
  EXPECT_FLOAT_EQ(face[33 * 3 + 1], face[263 * 3 + 1]);
  // A head is some 15 cm wide: the points are in centimetres, not metres or millimetres.
  const auto [lo, hi] = std::minmax_element(face.begin(), face.end());
  EXPECT_GT(*hi - *lo, 10.0f);
  EXPECT_LT(*hi - *lo, 30.0f);
}

TEST(FaceModelData, LandmarkWeightsAreThe800ByteText) {
  const std::string_view text = m::landmark_weights();
  EXPECT_EQ(text.size(), 800u);
  EXPECT_NE(text.back(), '\n') << "no line break after the last line";
  std::istringstream lines{std::string(text)};
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    unsigned index = 0;
    double weight = 0;
    ASSERT_TRUE(fields >> index >> weight) << line;
    EXPECT_LT(index, 468u) << line;
    EXPECT_GT(weight, 0.0) << line;
    ++count;
  }
  EXPECT_EQ(count, 33);
  EXPECT_EQ(text.substr(0, 22), "4 0.07090993970632553\n");
}

TEST(FaceModelData, BlendshapeIndicesAre146AscendingLandmarks) {
  const auto indices = m::blendshape_indices();
  ASSERT_EQ(indices.size(), 146u);
  EXPECT_EQ(indices.front(), 0);
  EXPECT_EQ(indices[2], 4);
  EXPECT_EQ(indices.back(), 477);
  EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
  EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end());
}

TEST(FaceModelData, ModelsAreEmbedded) {
  EXPECT_GT(m::detector_onnx().size(), 100'000u);
  EXPECT_GT(m::landmark_onnx().size(), 1'000'000u);
  // The full build has both a 478-point landmark model and the blendshape
  // model; the default build neither.
  if (m::blendshape_onnx().empty()) {
    EXPECT_EQ(m::landmark_input_size(), 192);
    EXPECT_EQ(m::landmark_points(), 468);
  } else {
    EXPECT_EQ(m::landmark_input_size(), 256);
    EXPECT_EQ(m::landmark_points(), 478);
  }
}

}  // namespace
