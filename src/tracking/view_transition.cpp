#include "tracking/view_transition.h"

#include <algorithm>
#include <cmath>

namespace talvor {

namespace {

ViewPose lerp(const ViewPose& a, const ViewPose& b, float f) {
  return ViewPose{a.heading + f * (b.heading - a.heading), a.pitch + f * (b.pitch - a.pitch),
                  a.roll + f * (b.roll - a.roll),          a.x + f * (b.x - a.x),
                  a.y + f * (b.y - a.y),                   a.z + f * (b.z - a.z)};
}

float fraction(const ViewTransition& t, double now) {
  float f = static_cast<float>(std::clamp((now - t.start) / (t.end - t.start), 0.0, 1.0));
  if (t.ease) f = f * f * (3.0f - 2.0f * f);
  return f;
}

}  // namespace

void transition_set(ViewTransition& t, const ViewPose& pose) {
  t.from = t.current = t.target = pose;
  t.start = t.end = 0.0;
}

std::optional<ViewPose> transition_retarget(ViewTransition& t, const ViewPose& target,
                                            double duration, double now) {
  // A move of no length would never be sampled: hand the target out at once.
  if (!t.smooth || !(duration > 0.0)) {
    t.from = t.current = t.target = target;
    t.start = t.end = now;
    return target;
  }
  const ViewPose p = t.start < t.end ? lerp(t.from, t.target, fraction(t, now)) : t.current;
  t.from = t.current = p;
  t.target = target;
  t.start = now;
  t.end = now + duration;
  return std::nullopt;
}

std::optional<ViewPose> transition_sample(ViewTransition& t, double now) {
  if (t.start >= t.end) return std::nullopt;
  t.current = lerp(t.from, t.target, fraction(t, now));
  return t.current;
}

bool output_change_exceeds(const ViewPose& a, const ViewPose& b, float angle_band,
                           float position_band) {
  return std::fabs(a.heading - b.heading) > angle_band || std::fabs(a.pitch - b.pitch) > angle_band ||
         std::fabs(a.roll - b.roll) > angle_band || std::fabs(a.x - b.x) > position_band ||
         std::fabs(a.y - b.y) > position_band || std::fabs(a.z - b.z) > position_band;
}

}  // namespace talvor
