#pragma once
// Metric head pose from image landmarks: an iterative weighted similarity fit
// of the canonical face that refines the face's depth, and the rotation's
// quaternion.
#include <Eigen/Core>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "tracking/face/face_geometry.h"

namespace talvor {

struct LandmarkWeight {
  uint32_t index = 0;
  float weight = 0;
};

// The camera's vertical half field of view, tan(31.5°).
inline constexpr double kTanHalfFov = 0.6128008;

struct PoseFit {
  Eigen::Matrix3d rotation;     // carries the canonical face into the camera frame
  Eigen::Vector3d translation;  // centimetres
  int repetitions = 0;          // fit passes run (at most 8)
  double depth = 0;             // depth (cm) the last pass used
};

// Fits the canonical face to the weighted landmarks of a W×H frame. No value
// when the total weight is not above 0, the decomposition fails or the scale
// is unusable. Every weight index must name a landmark and a canonical point.
std::optional<PoseFit> fit_pose(std::span<const FacePoint> landmarks,
                                std::span<const std::array<float, 3>> canonical,
                                std::span<const LandmarkWeight> weights, int width, int height);

// Unit quaternion (x, y, z, w) of a rotation matrix.
std::array<float, 4> rotation_quaternion(const Eigen::Matrix3d& m);

}  // namespace talvor
