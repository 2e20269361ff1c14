#include "tracking/view_anchoring.h"

#include <algorithm>
#include <cmath>

namespace talvor {

namespace {

constexpr float kMatchAngle = 0.05f;    // degrees
constexpr float kMatchPosition = 0.002f;  // metres
constexpr uint32_t kMatchesNeeded = 3;
constexpr float kZeroRead = 0.001f;
constexpr double kSettle = 0.15;
constexpr double kGlanceDelay = 0.25;
constexpr double kMinGlide = 0.05;

bool views_match(const ViewPose& a, const ViewPose& b) {
  return std::fabs(a.heading - b.heading) < kMatchAngle && std::fabs(a.pitch - b.pitch) < kMatchAngle &&
         std::fabs(a.roll - b.roll) < kMatchAngle && std::fabs(a.x - b.x) < kMatchPosition &&
         std::fabs(a.y - b.y) < kMatchPosition && std::fabs(a.z - b.z) < kMatchPosition;
}

bool all_near_zero(const ViewPose& v) {
  for (float f : {v.heading, v.pitch, v.roll, v.x, v.y, v.z})
    if (!(std::fabs(f) < kZeroRead)) return false;
  return true;
}

void zero_deadzone_reference(TrackerState& s) {
  std::fill(std::begin(s.mapping.deadzone_reference), std::end(s.mapping.deadzone_reference), 0.0f);
}

void arm(Timer& t, double at) {
  t.armed = true;
  t.time = at;
}

double wrap360(double v) {
  double r = std::fmod(v, 360.0);
  if (r < 0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

}  // namespace

void tracker_capture_base_view(Tracker& t) {
  TrackerState& s = t.state();
  auto v = t.ports().pilots_head->read_pilots_head();
  if (!v) return;  // no answer uses no retry
  if (s.base_candidate) {
    if (views_match(*v, *s.base_candidate)) {
      if (++s.stable_reads < kMatchesNeeded) return;
    } else {
      s.stable_reads = 0;
      s.base_retries = s.base_retries > 0 ? s.base_retries - 1 : 0;
      return;
    }
  }
  if (all_near_zero(*v)) {
    s.base_retries = s.base_retries > 0 ? s.base_retries - 1 : 0;
    return;
  }
  s.base_view = *v;
  t.set_transition(*v);
  s.last_sent = *v;
  s.base_candidate.reset();
  s.stable_reads = 0;
  s.base_retries = 0;
  zero_deadzone_reference(s);
}

void tracker_rebase(Tracker& t, std::optional<ViewPose> view, double now) {
  TrackerState& s = t.state();
  if (t.zero_base()) return;
  std::optional<ViewPose> v = view ? view : t.ports().pilots_head->read_pilots_head();
  if (!v) return;
  s.base_view = *v;
  mapping_clear_glance(s.mapping);
  mapping_reset_filters(s.mapping);
  s.reference_captured = false;
  s.auto_center_timer.armed = false;
  t.set_transition(*v);
  s.last_sent = *v;
  zero_deadzone_reference(s);
  t.ports().output->send_pose(*v);
  arm(s.settle_until, now + kSettle);
  arm(s.glance_delay_until, now + kGlanceDelay);
  s.paused = false;
  if (s.running) {
    s.pause_watch = true;
    s.last_face_time = now;
    s.next_pause_check = now + t.timings().first_pause_check;
  }
}

void tracker_recenter(Tracker& t, double now) {
  TrackerState& s = t.state();
  if (t.zero_base()) {
    s.reference_captured = false;
    mapping_reset_filters(s.mapping);
    s.auto_center_timer.armed = false;
    zero_deadzone_reference(s);
    s.last_sent = ViewPose{};
    t.set_transition(ViewPose{});
    t.ports().output->send_pose(ViewPose{});
    s.mapping.suppress_zero = true;
    mapping_clear_glance(s.mapping);
    arm(s.glance_delay_until, now + kGlanceDelay);
    return;
  }
  if (!s.base_ready) {
    auto v = t.ports().pilots_head->read_pilots_head();
    if (!v) return;
    s.base_view = *v;
  }
  t.set_transition(s.base_view);
  s.last_sent = s.base_view;
  s.reference_captured = false;
  s.auto_center_timer.armed = false;
  mapping_reset_filters(s.mapping);
  mapping_clear_glance(s.mapping);
  zero_deadzone_reference(s);
  t.ports().output->send_pose(s.base_view);
  arm(s.settle_until, now + kSettle);
  arm(s.glance_delay_until, now + kGlanceDelay);
}

bool auto_center_due(Tracker& t, const MappedPose& m, double now) {
  TrackerState& s = t.state();
  const MappingParams& p = s.params;
  float a = std::max({std::fabs(m.yaw), std::fabs(m.pitch), std::fabs(m.roll)});
  float pos = std::max({std::fabs(m.x), std::fabs(m.y), std::fabs(m.z)});
  if (a < p.ac_angle && pos < p.ac_pos) {
    if (!s.auto_center_timer.armed) arm(s.auto_center_timer, now);
    return now - s.auto_center_timer.time >= p.ac_dwell;
  }
  s.auto_center_timer.armed = false;
  return false;
}

void tracker_glide_start(Tracker& t, const ViewPose& target, double duration, bool rebase_at_end, double now) {
  TrackerState& s = t.state();
  auto from = t.ports().pilots_head->read_pilots_head();
  s.glide.from = from ? *from : target;
  s.glide.to = target;
  s.glide.duration = std::max(duration, kMinGlide);
  s.glide.start = now;
  s.glide.mode = rebase_at_end ? GlideMode::GlideThenRebase : GlideMode::GlideOnly;
}

void tracker_glide_advance(Tracker& t, double now) {
  TrackerState& s = t.state();
  if (s.glide.mode == GlideMode::None) return;
  double frac = (now - s.glide.start) / s.glide.duration;
  t.ports().pilots_head->send_pilots_head(view_pose_lerp(s.glide.from, s.glide.to, std::min(frac, 1.0)));
  if (frac < 1.0) return;
  t.ports().pilots_head->send_pilots_head(s.glide.to);
  bool rebase = s.glide.mode == GlideMode::GlideThenRebase;
  s.glide.mode = GlideMode::None;
  if (rebase) tracker_rebase(t, s.glide.to, now);
}

ViewPose view_pose_lerp(const ViewPose& a, const ViewPose& b, double f) {
  f = std::clamp(f, 0.0, 1.0);
  double e = f < 0.5 ? 4 * f * f * f : 0.5 * std::pow(2 * f - 2, 3) + 1;
  auto angle = [e](float x, float y) {
    double d = wrap360(y) - wrap360(x);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    // A value just below 360 can round up to 360 as a float.
    float r = static_cast<float>(wrap360(x + d * e));
    return r >= 360.0f ? 0.0f : r;
  };
  auto straight = [e](float x, float y) { return static_cast<float>(x + e * (y - x)); };
  return ViewPose{angle(a.heading, b.heading), straight(a.pitch, b.pitch), angle(a.roll, b.roll),
                  straight(a.x, b.x),          straight(a.y, b.y),         straight(a.z, b.z)};
}

}  // namespace talvor
