#pragma once
// Quaternion helpers for the tracker (x, y, z, w order, Hamilton product).
#include <cmath>

#include "tracking/types.h"

namespace talvor {

inline Quat quat_multiply(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
              a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
              a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quat quat_conjugate(const Quat& q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

// Rotation by `angle` radians about the unit axis (ax, ay, az).
inline Quat quat_axis_angle(float ax, float ay, float az, float angle) {
  const float s = std::sin(angle * 0.5f);
  return Quat{ax * s, ay * s, az * s, std::cos(angle * 0.5f)};
}

}  // namespace talvor
