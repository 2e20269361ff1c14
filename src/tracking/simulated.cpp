#include "tracking/simulated.h"

#include <cmath>

#include "tracking/quat.h"

namespace talvor {

void simulated_pose(double time, FaceSample& sample) {
  const float t = static_cast<float>(time);
  const Quat roll = quat_axis_angle(0.0f, 0.0f, 1.0f, -0.1f * std::sin(0.5f * t));
  const Quat yaw = quat_axis_angle(0.0f, 1.0f, 0.0f, 0.38f * std::sin(1.4f * t));
  const Quat pitch = quat_axis_angle(1.0f, 0.0f, 0.0f, -0.21f * std::cos(0.9f * t));
  sample.rotation = quat_multiply(quat_multiply(roll, yaw), pitch);
  sample.translation =
      Vec3{0.04f * std::sin(0.7f * t), 0.03f * std::cos(t), 0.04f * std::cos(0.5f * t)};
  sample.kind = 0;
  sample.has_face = 1;
  sample.low_confidence = 0;
}

}  // namespace talvor
