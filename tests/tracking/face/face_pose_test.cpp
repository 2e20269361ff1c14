// The weighted similarity fit and the rotation's quaternion, on synthetic
// landmarks made from a known pose.
#include "tracking/face/face_pose.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <cmath>
#include <random>
#include <vector>

#include "face_test_models.h"

namespace talvor {
namespace {

constexpr int kWidth = 640, kHeight = 480;

std::vector<std::array<float, 3>> canonical_points() {
  const std::vector<float> flat = face_test::canonical_face();
  std::vector<std::array<float, 3>> points;
  for (size_t k = 0; k + 2 < flat.size(); k += 3) points.push_back({flat[k], flat[k + 1], flat[k + 2]});
  return points;
}

// Landmarks a perfect camera would see of the canonical face carried by
// rotation r and translation t (cm): x, y in frame pixels and z as depth
// relative to the face's origin in pixels at the origin's depth.
std::vector<FacePoint> project(const std::vector<std::array<float, 3>>& canonical,
                               const Eigen::Matrix3d& r, const Eigen::Vector3d& t) {
  const double tan_half = kTanHalfFov;
  const double aspect = kWidth * tan_half / kHeight;
  const double origin_depth = -t.z();
  const double pixel = 2 * tan_half * origin_depth / kHeight;
  std::vector<FacePoint> out;
  for (const auto& c : canonical) {
    const Eigen::Vector3d p = r * Eigen::Vector3d(c[0], c[1], c[2]) + t;
    const double depth = -p.z();
    out.push_back({static_cast<float>(kWidth / 2.0 * (1 + p.x() / (depth * aspect))),
                   static_cast<float>(kHeight / 2.0 * (1 - p.y() / (depth * tan_half))),
                   static_cast<float>((depth - origin_depth) / pixel)});
  }
  return out;
}

double angle_between_deg(const Eigen::Matrix3d& a, const Eigen::Matrix3d& b) {
  return Eigen::AngleAxisd(a.transpose() * b).angle() * 180 / std::numbers::pi;
}

TEST(PoseFit, RecoversRandomPosesInFrame) {
  const auto canonical = canonical_points();
  const auto weights = face_test::landmark_weights();
  std::mt19937 random(2105);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> depth_range(30, 120);
  for (int i = 0; i < 20; ++i) {
    const Eigen::Vector3d axis = Eigen::Vector3d(unit(random), unit(random), unit(random)).normalized();
    const Eigen::Matrix3d r = Eigen::AngleAxisd(0.6 * unit(random), axis).toRotationMatrix();
    const double depth = depth_range(random);
    // Somewhere in the middle half of the picture.
    const double aspect = kWidth * kTanHalfFov / kHeight;
    const Eigen::Vector3d t(0.5 * unit(random) * depth * aspect, 0.5 * unit(random) * depth * kTanHalfFov,
                            -depth);
    const auto landmarks = project(canonical, r, t);

    const auto fit = fit_pose(landmarks, canonical, weights, kWidth, kHeight);
    ASSERT_TRUE(fit) << "pose " << i;
    EXPECT_LT(angle_between_deg(fit->rotation, r), 0.5) << "pose " << i;
    EXPECT_LT((fit->translation - t).norm(), 0.1) << "pose " << i << " depth " << depth;
    EXPECT_LE(fit->repetitions, 8);
  }
}

TEST(PoseFit, FrontalFaceGivesIdentityRotation) {
  const auto canonical = canonical_points();
  const auto landmarks = project(canonical, Eigen::Matrix3d::Identity(), {0, 0, -60});
  const auto fit = fit_pose(landmarks, canonical, face_test::landmark_weights(), kWidth, kHeight);
  ASSERT_TRUE(fit);
  const std::array<float, 4> q = rotation_quaternion(fit->rotation);
  EXPECT_GT(q[3], 0.99999f);
  EXPECT_NEAR(fit->translation.z(), -60, 0.01);
}

TEST(PoseFit, DepthStaysWithinFiveAndFiveHundredCentimetres) {
  const auto canonical = canonical_points();
  const auto weights = face_test::landmark_weights();
  struct Case {
    double true_depth;
    double last_depth;
  };
  // Faces nearer than 5 cm or farther than 500 cm never converge: eight passes
  // at the limit, and the last pass's pose is still the result.
  for (const Case c : {Case{2000, 500}, Case{2, 5}}) {
    const auto landmarks = project(canonical, Eigen::Matrix3d::Identity(), {0, 0, -c.true_depth});
    const auto fit = fit_pose(landmarks, canonical, weights, kWidth, kHeight);
    ASSERT_TRUE(fit) << c.true_depth;
    EXPECT_EQ(fit->repetitions, 8) << c.true_depth;
    EXPECT_DOUBLE_EQ(fit->depth, c.last_depth);
    EXPECT_LT(angle_between_deg(fit->rotation, Eigen::Matrix3d::Identity()), 0.5);
  }
}

TEST(PoseFit, UnusableInputsGiveNoPose) {
  const auto canonical = canonical_points();
  const auto landmarks = project(canonical, Eigen::Matrix3d::Identity(), {0, 0, -60});
  auto weights = face_test::landmark_weights();

  auto zero_weights = weights;
  for (auto& w : zero_weights) w.weight = 0;
  EXPECT_FALSE(fit_pose(landmarks, canonical, zero_weights, kWidth, kHeight)) << "no weight";
  EXPECT_FALSE(fit_pose(landmarks, canonical, {}, kWidth, kHeight)) << "no weighted landmark";

  // Every landmark on one pixel: nothing to scale by.
  const std::vector<FacePoint> collapsed(landmarks.size(), FacePoint{320, 240, 0});
  EXPECT_FALSE(fit_pose(collapsed, canonical, weights, kWidth, kHeight)) << "collapsed";

  auto broken = landmarks;
  broken[weights[0].index].x = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(fit_pose(broken, canonical, weights, kWidth, kHeight)) << "NaN landmark";

  EXPECT_FALSE(fit_pose(landmarks, canonical, weights, 0, kHeight)) << "empty frame";
}

TEST(RotationQuaternion, MatchesEigenInEveryBranch) {
  const Eigen::Matrix3d rotations[] = {
      Eigen::Matrix3d::Identity(),
      Eigen::AngleAxisd(std::numbers::pi, Eigen::Vector3d::UnitX()).toRotationMatrix(),
      Eigen::AngleAxisd(std::numbers::pi, Eigen::Vector3d::UnitY()).toRotationMatrix(),
      Eigen::AngleAxisd(std::numbers::pi, Eigen::Vector3d::UnitZ()).toRotationMatrix(),
      Eigen::AngleAxisd(2.5, Eigen::Vector3d(1, 2, 0.5).normalized()).toRotationMatrix(),
      Eigen::AngleAxisd(2.9, Eigen::Vector3d(-0.2, 1, 0.1).normalized()).toRotationMatrix(),
      Eigen::AngleAxisd(3.0, Eigen::Vector3d(0.1, 0.3, 1).normalized()).toRotationMatrix(),
      Eigen::AngleAxisd(0.4, Eigen::Vector3d(0.3, -0.5, 0.8).normalized()).toRotationMatrix(),
  };
  for (const Eigen::Matrix3d& m : rotations) {
    const std::array<float, 4> q = rotation_quaternion(m);
    Eigen::Quaterniond expected(m);
    // q and -q are the same rotation.
    const double sign = (q[0] * expected.x() + q[1] * expected.y() + q[2] * expected.z() +
                         q[3] * expected.w()) < 0 ? -1 : 1;
    EXPECT_NEAR(q[0], sign * expected.x(), 1e-6);
    EXPECT_NEAR(q[1], sign * expected.y(), 1e-6);
    EXPECT_NEAR(q[2], sign * expected.z(), 1e-6);
    EXPECT_NEAR(q[3], sign * expected.w(), 1e-6);
    EXPECT_NEAR(std::hypot(std::hypot(q[0], q[1]), std::hypot(q[2], q[3])), 1, 1e-6);
  }
}

}  // namespace
}  // namespace talvor
