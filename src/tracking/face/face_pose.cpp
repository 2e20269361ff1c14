#include "tracking/face/face_pose.h"

#include <Eigen/Dense>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <vector>

namespace talvor {

namespace {

constexpr int kMaxRepetitions = 8;
constexpr double kStartDepth = 40;  // cm
constexpr double kMinDepth = 5, kMaxDepth = 500;
constexpr double kDepthTolerance = 0.01;

}  // namespace

std::optional<PoseFit> fit_pose(std::span<const FacePoint> landmarks,
                                std::span<const std::array<float, 3>> canonical,
                                std::span<const LandmarkWeight> weights, int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const double w_px = width, h_px = height;
  const double t = kTanHalfFov;
  const double aspect = w_px * t / h_px;
  std::vector<LandmarkWeight> used;
  std::vector<Eigen::Vector3d> source;
  used.reserve(weights.size());
  source.reserve(weights.size());
  for (const LandmarkWeight& lw : weights) {
    if (lw.index >= landmarks.size() || lw.index >= canonical.size()) continue;
    used.push_back(lw);
    const auto& c = canonical[lw.index];
    source.emplace_back(c[0], c[1], c[2]);
  }
  std::vector<Eigen::Vector3d> runtime(used.size());

  double depth = kStartDepth;
  std::optional<PoseFit> fit;
  for (int rep = 1; rep <= kMaxRepetitions; ++rep) {
    const double pixel = 2 * t * depth / h_px;
    // Each weighted landmark lifted to the camera frame at the current depth.
    double total = 0;
    Eigen::Vector3d c_sum = Eigen::Vector3d::Zero(), r_sum = Eigen::Vector3d::Zero();
    for (size_t k = 0; k < used.size(); ++k) {
      const FacePoint& l = landmarks[used[k].index];
      const double z = depth + l.z * pixel;
      runtime[k] = {z * aspect * (2 * l.x / w_px - 1), -z * t * (2 * l.y / h_px - 1), -z};
      total += used[k].weight;
      c_sum += used[k].weight * source[k];
      r_sum += used[k].weight * runtime[k];
    }
    if (!(total > 0)) return std::nullopt;
    const Eigen::Vector3d c_mean = c_sum / total, r_mean = r_sum / total;

    Eigen::Matrix3d m = Eigen::Matrix3d::Zero();
    double spread = 0;
    for (size_t k = 0; k < used.size(); ++k) {
      const Eigen::Vector3d c = source[k] - c_mean;
      m += used[k].weight * (runtime[k] - r_mean) * c.transpose();
      spread += used[k].weight * c.squaredNorm();
    }
    spread = std::max(spread, 1e-9);
    if (!m.allFinite()) return std::nullopt;

    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::Matrix3d& u = svd.matrixU();
    const Eigen::Matrix3d& v = svd.matrixV();
    const Eigen::Vector3d& sigma = svd.singularValues();
    if (!u.allFinite() || !v.allFinite() || !sigma.allFinite()) return std::nullopt;
    const double e = (u * v.transpose()).determinant() < 0 ? -1.0 : 1.0;
    const Eigen::Matrix3d rotation = u * Eigen::Vector3d(1, 1, e).asDiagonal() * v.transpose();
    const double scale = (sigma[0] + sigma[1] + e * sigma[2]) / spread;
    if (!(scale > 0) || !std::isnormal(scale)) return std::nullopt;

    fit = PoseFit{rotation, r_mean - scale * rotation * c_mean, rep, depth};
    const double next = depth / scale;
    if (std::abs(next - depth) < kDepthTolerance) break;
    depth = std::clamp(next, kMinDepth, kMaxDepth);
  }
  return fit;
}

std::array<float, 4> rotation_quaternion(const Eigen::Matrix3d& m) {
  double tau = 0;
  Eigen::Vector4d q;  // x, y, z, w
  if (m(2, 2) <= 0) {
    if (m(1, 1) - m(0, 0) <= 0) {
      tau = 1 + m(0, 0) - m(1, 1) - m(2, 2);
      q = {tau, m(1, 0) + m(0, 1), m(2, 0) + m(0, 2), m(2, 1) - m(1, 2)};
    } else {
      tau = 1 - m(0, 0) + m(1, 1) - m(2, 2);
      q = {m(1, 0) + m(0, 1), tau, m(1, 2) + m(2, 1), m(0, 2) - m(2, 0)};
    }
  } else if (m(0, 0) + m(1, 1) <= 0) {
    tau = 1 - m(0, 0) - m(1, 1) + m(2, 2);
    q = {m(2, 0) + m(0, 2), m(2, 1) + m(1, 2), tau, m(1, 0) - m(0, 1)};
  } else {
    tau = 1 + m(0, 0) + m(1, 1) + m(2, 2);
    q = {m(2, 1) - m(1, 2), m(0, 2) - m(2, 0), m(1, 0) - m(0, 1), tau};
  }
  q *= 0.5 / std::sqrt(tau);
  q.normalize();
  return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
          static_cast<float>(q[3])};
}

}  // namespace talvor
