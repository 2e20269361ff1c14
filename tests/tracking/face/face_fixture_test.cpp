// The real models on the real face photo: detection, region tracking without
// the detector, and a roughly frontal pose.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <cmath>
#include <numbers>

#include "face_fixture.h"
#include "face_test_models.h"
#include "tracking/face/face_models.h"

namespace talvor {
namespace {

double facing_angle_deg(const std::array<float, 4>& q) {
  const Eigen::Matrix3d r = Eigen::Quaterniond(q[3], q[0], q[1], q[2]).toRotationMatrix();
  const Eigen::Vector3d forward = r * Eigen::Vector3d::UnitZ();
  return std::acos(std::clamp(forward.z(), -1.0, 1.0)) * 180 / std::numbers::pi;
}

TEST(FaceFixture, FindsTheFaceAndFollowsItWithoutTheDetector) {
  const auto photo = test::decode_jpeg_file(TALVOR_FACE_FIXTURE);
  ASSERT_TRUE(photo) << TALVOR_FACE_FIXTURE;
  struct Case {
    const char* what;
    test::RgbImage frame;
  };
  const Case cases[] = {{"photo", *photo}, {"640x480", test::letterbox(*photo, 640, 480)},
                        {"1280x720", test::letterbox(*photo, 1280, 720)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto loaded = face_models_load();
    ASSERT_TRUE(loaded) << loaded.error();
    FaceModels& m = *loaded;
    EXPECT_EQ(m.landmark_crop, models::landmark_input_size());
    EXPECT_EQ(m.landmark_points, static_cast<size_t>(models::landmark_points()));

    const FaceResult first = run_face_models(m, c.frame.rgb, c.frame.width, c.frame.height);
    ASSERT_TRUE(first.landmarks);
    EXPECT_EQ(first.landmarks->size(), m.landmark_points);
    EXPECT_GE(first.score, 0.5f);
    EXPECT_TRUE(m.region_tracked);
    EXPECT_LT(facing_angle_deg(first.rotation), 15);
    EXPECT_LT(first.translation[2], 0);

    // Frame 2 with a detector that can only fail: the region carries it.
    auto failing = OnnxModel::create(*process_onnx_environment().get(),
                                     face_test::tiny_model("detector_failing"));
    ASSERT_TRUE(failing) << failing.error();
    m.detector_model = std::move(*failing);
    const FaceResult second = run_face_models(m, c.frame.rgb, c.frame.width, c.frame.height);
    ASSERT_TRUE(second.landmarks);
    EXPECT_TRUE(m.region_tracked);
    EXPECT_LT(facing_angle_deg(second.rotation), 15);
    std::printf("%s: score %.3f, facing %.1f deg, translation %.3f %.3f %.3f m\n", c.what,
                second.score, facing_angle_deg(second.rotation), second.translation[0],
                second.translation[1], second.translation[2]);
  }
}

}  // namespace
}  // namespace talvor
