// A model instance over the runtime: what a run gives, frame after frame.
#include "tracking/face/ort_session.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "face_test_models.h"

namespace talvor {
namespace {

// The tiny "affine" model: y = 2x + 1 over [1, 4].
OnnxModel affine() {
  auto model = OnnxModel::create(*process_onnx_environment().get(), face_test::tiny_model("affine"));
  EXPECT_TRUE(model) << (model ? "" : model.error());
  if (!model) return {};
  return std::move(*model);
}

// The model keeps each run's outputs until its next run: every run reads its
// own values, a failed run leaves none behind, and a moved model still runs.
TEST(OnnxModelTest, EachRunGivesItsOwnOutputsUntilTheNext) {
  OnnxModel model = affine();
  ASSERT_TRUE(model.loaded());
  const std::array<int64_t, 2> shape{1, 4};
  std::array<float, 4> input{0.0f, 1.0f, -2.5f, 100.0f};
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    for (float& v : input) v += static_cast<float>(run);
    const auto out = model.run("x", input, shape);
    ASSERT_TRUE(out) << out.error();
    const auto by_name = out->floats("y");
    const auto by_position = out->floats(0);
    ASSERT_TRUE(by_name && by_position);
    ASSERT_EQ(by_name->size(), 4u);
    EXPECT_EQ(by_name->data(), by_position->data());
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ((*by_name)[i], 2 * input[i] + 1);
    EXPECT_EQ(out->floats("z").error(), "model has no output z");
    EXPECT_FALSE(out->floats(1));
  }

  const auto wrong = model.run("not an input", input, shape);
  ASSERT_FALSE(wrong);
  EXPECT_FALSE(wrong.error().empty());

  OnnxModel moved = std::move(model);
  EXPECT_FALSE(model.run("x", input, shape));  // the moved-from model is empty
  const auto again = moved.run("x", input, shape);
  ASSERT_TRUE(again) << again.error();
  EXPECT_FLOAT_EQ((*again->floats("y"))[3], 2 * input[3] + 1);

  // A model given another's place runs as that one.
  moved = affine();
  const auto fresh = moved.run("x", input, shape);
  ASSERT_TRUE(fresh) << fresh.error();
  EXPECT_FLOAT_EQ((*fresh->floats(0))[0], 2 * input[0] + 1);
}

}  // namespace
}  // namespace talvor
