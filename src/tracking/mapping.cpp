#include "tracking/mapping.h"

#include <algorithm>
#include <cmath>

namespace talvor {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kMinStep = 1.0f / 240.0f;  // smallest time step, seconds
constexpr float kRadToDeg = 57.29578f;

// Filter rows: min cutoff and beta per group of axes.
struct FilterRow {
  float xy_cutoff, xy_beta;
  float z_cutoff, z_beta;
  float rot_cutoff, rot_beta;
};
constexpr FilterRow kNormalRow{1.0f, 0.0045f, 0.9f, 0.0045f, 1.2f, 0.0045f};
constexpr FilterRow kLowConfidenceRow{1.3f, 0.006f, 1.1f, 0.0055f, 1.6f, 0.006f};
constexpr FilterRow kHoldingRow{0.5f, 0.0035f, 0.35f, 0.003f, 0.7f, 0.0035f};

// Hold detector.
constexpr float kLeaveAngularSpeed = 0.55f;  // rad/s
constexpr float kLeaveLinearSpeed = 0.03f;   // m/s
constexpr float kLeaveAnchorDistance = 0.0015f;
constexpr double kLeaveTime = 0.12;
constexpr float kStillAngularSpeed = 0.08f;
constexpr float kStillLinearSpeed = 0.004f;
constexpr std::uint32_t kStillSamples = 5;
constexpr double kStillTime = 0.3;

// Glance factors per mode 0..3.
constexpr float kGlanceTY[4] = {0.4f, 0.3f, 0.3f, 0.28f};
constexpr float kGlanceTP[4] = {0.4f, 0.35f, 0.24f, 0.26f};

float sign_of(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// Sign used for the glance zones: + when the value is 0.
float zone_sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat normalised(const Quat& q) {
  const float n = std::sqrt(dot(q, q));
  if (!(n > 0.0f) || !std::isfinite(n)) return Quat{};
  return Quat{q.x / n, q.y / n, q.z / n, q.w / n};
}

float angle_between(const Quat& a, const Quat& b) {
  return 2.0f * std::acos(std::clamp(dot(a, b), -1.0f, 1.0f));
}

float length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

void set_slot(OneEuroSlot& slot, float min_cutoff, float beta) {
  slot.started = 0;
  slot.min_cutoff = min_cutoff;
  slot.beta = beta;
  slot.derivative_cutoff = kFilterDerivativeCutoff;
  slot.previous_derivative = 0.0f;
}

Quat slerp(const Quat& from, Quat to, float f) {
  float c = dot(from, to);
  if (c < 0.0f) {
    to = Quat{-to.x, -to.y, -to.z, -to.w};
    c = -c;
  }
  if (c > 0.9999999f) {
    return normalised(Quat{from.x + f * (to.x - from.x), from.y + f * (to.y - from.y),
                           from.z + f * (to.z - from.z), from.w + f * (to.w - from.w)});
  }
  const float theta = std::acos(std::min(c, 1.0f));
  const float s = std::sin(theta);
  const float a = std::sin((1.0f - f) * theta) / s;
  const float b = std::sin(f * theta) / s;
  return Quat{a * from.x + b * to.x, a * from.y + b * to.y, a * from.z + b * to.z,
              a * from.w + b * to.w};
}

float dead_band(float v, float band) {
  if (std::fabs(v) <= band) return 0.0f;
  return v - sign_of(v) * band;
}

// Stage 1: the eye offsets.
void eye_stage(MappingState& s, const RelativeSample& in, const MappingParams& p) {
  const double t = in.time;
  const EyeValues& e = in.eyes;
  if (std::max(e.eye_blink_left, e.eye_blink_right) > 0.6f) {
    s.eye_since = t;
    return;
  }
  const float gx = 0.5f * ((e.eye_look_out_left + e.eye_look_in_right) -
                           (e.eye_look_in_left + e.eye_look_out_right));
  const float gy = 0.5f * (e.eye_look_up_left + e.eye_look_up_right) -
                   0.5f * (e.eye_look_down_left + e.eye_look_down_right);
  if (s.eye_baseline_count < 20) {
    s.eye_sum[0] += gx;
    s.eye_sum[1] += gy;
    ++s.eye_baseline_count;
    if (s.eye_baseline_count < 20) {
      s.eye_offset[0] = s.eye_offset[1] = 0.0f;
      return;
    }
    s.eye_mean[0] = s.eye_sum[0] / 20.0f;
    s.eye_mean[1] = s.eye_sum[1] / 20.0f;
  }
  float ex = one_euro_step(s.eye_filter_x, (gx - s.eye_mean[0]) * 100.0f, t);
  float ey = one_euro_step(s.eye_filter_y, (gy - s.eye_mean[1]) * 100.0f, t);
  ex = dead_band(ex, 1.5f);
  ey = dead_band(ey, 1.5f);
  if (std::fabs(ex) < 1.0f && std::fabs(ey) < 1.0f) s.eye_since = t;
  if (s.eye_since == 0.0) s.eye_since = t;
  // A dwell of zero or less ramps at once (a stored 0 would otherwise give 0/0).
  float ramp = 1.0f;
  if (p.eye_dwell > 0.0f) {
    ramp = std::clamp(static_cast<float>(t - s.eye_since) / p.eye_dwell, 0.0f, 1.0f);
    if (std::isnan(ramp)) ramp = 1.0f;
  }
  const float limit = std::fabs(p.eye_max_offset);
  float ox = ex * p.eye_gain * ramp;
  float oy = ey * p.eye_gain * ramp;
  // An overflowing gain times a zero ramp is 0, not NaN.
  if (std::isnan(ox)) ox = 0.0f;
  if (std::isnan(oy)) oy = 0.0f;
  ox = std::clamp(ox, -limit, limit);
  oy = std::clamp(oy, -limit, limit);
  const float k = std::clamp(1.0f / (8.0f * p.smoothing + 1.0f), 0.05f, 1.0f);
  s.eye_smoothed[0] += k * (ox - s.eye_smoothed[0]);
  s.eye_smoothed[1] += k * (oy - s.eye_smoothed[1]);
  s.eye_offset[0] = s.eye_smoothed[0];
  s.eye_offset[1] = s.eye_smoothed[1];
}

// Stage 3: the still-head detector.
void hold_stage(MappingState& s, const RelativeSample& in, float dt) {
  const double t = in.time;
  const float omega = angle_between(in.rotation, s.previous_rotation) / dt;
  const Vec3& tr = in.translation;
  const float speed = length(tr.x - s.previous_position.x, tr.y - s.previous_position.y,
                             tr.z - s.previous_position.z) / dt;
  if (s.holding) {
    const bool leave = omega > kLeaveAngularSpeed || speed > kLeaveLinearSpeed ||
                       length(tr.x - s.hold_anchor.x, tr.y - s.hold_anchor.y,
                              tr.z - s.hold_anchor.z) > kLeaveAnchorDistance;
    if (!leave) {
      s.hold_leave.armed = false;
      return;
    }
    if (!s.hold_leave.armed) s.hold_leave = Timer{true, t};
    if (t - s.hold_leave.time >= kLeaveTime) {
      s.holding = false;
      s.still_count = 0;
      s.hold_enter.armed = false;
      s.hold_leave.armed = false;
    }
    return;
  }
  if (omega < kStillAngularSpeed && speed < kStillLinearSpeed) {
    if (!s.hold_enter.armed) s.hold_enter = Timer{true, t};
    ++s.still_count;
    if (s.still_count >= kStillSamples && t - s.hold_enter.time >= kStillTime) {
      s.holding = true;
      s.hold_leave.armed = false;
      s.hold_anchor = s.previous_position;
    }
  } else {
    s.still_count = 0;
    s.hold_enter.armed = false;
  }
}

// Stage 4: filters and rate limits. False when the view is held (invalid result).
bool filter_stage(MappingState& s, const RelativeSample& in, float dt, Quat& rotation,
                  Vec3& position) {
  const double t = in.time;
  const FilterRow& row = s.holding ? kHoldingRow
                                   : (in.low_confidence ? kLowConfidenceRow : kNormalRow);

  // Position.
  OneEuroSlot* const slots[3] = {&s.filter_x, &s.filter_y, &s.filter_z};
  const float in_pos[3] = {in.translation.x, in.translation.y, in.translation.z};
  const float prev[3] = {s.previous_position.x, s.previous_position.y, s.previous_position.z};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    const bool depth = i == 2;
    float d = in_pos[i] - prev[i];
    if (std::fabs(d) < (depth ? 0.0016f : 0.0006f)) d = 0.0f;
    slots[i]->min_cutoff = depth ? row.z_cutoff : row.xy_cutoff;
    slots[i]->beta = depth ? row.z_beta : row.xy_beta;
    slots[i]->derivative_cutoff = kFilterDerivativeCutoff;
    out[i] = one_euro_step(*slots[i], prev[i] + d, t);
  }
  if (!s.holding) {
    for (int i = 0; i < 3; ++i) {
      const bool depth = i == 2;
      float v = out[i];
      if (std::fabs(v) < (depth ? 0.0015f : 0.0007f)) v = 0.0f;
      const float limit = depth ? 0.6f : 2.0f;
      const float rate = std::clamp((v - prev[i]) / dt, -limit, limit);
      out[i] = prev[i] + rate * dt;
    }
  }
  position = Vec3{out[0], out[1], out[2]};

  // Rotation as a filtered rotation vector.
  Quat q = in.rotation;
  if (angle_between(q, s.previous_rotation) * kRadToDeg < 0.05f) q = s.previous_rotation;
  if (q.w < 0.0f) q = Quat{-q.x, -q.y, -q.z, -q.w};
  float rv[3] = {0.0f, 0.0f, 0.0f};
  const float n = length(q.x, q.y, q.z);
  if (n >= 1e-6f) {
    const float k = 2.0f * std::atan2(n, q.w) / n;
    rv[0] = q.x * k;
    rv[1] = q.y * k;
    rv[2] = q.z * k;
  }
  OneEuroSlot* const rslots[3] = {&s.filter_rx, &s.filter_ry, &s.filter_rz};
  for (int i = 0; i < 3; ++i) {
    rslots[i]->min_cutoff = row.rot_cutoff;
    rslots[i]->beta = row.rot_beta;
    rslots[i]->derivative_cutoff = kFilterDerivativeCutoff;
    rv[i] = one_euro_step(*rslots[i], rv[i], t);
  }
  const float m = length(rv[0], rv[1], rv[2]);
  Quat r;
  if (m >= 1e-6f) {
    const float sn = std::sin(m / 2.0f) / m;
    r = Quat{rv[0] * sn, rv[1] * sn, rv[2] * sn, std::cos(m / 2.0f)};
  }
  if (2.0f * std::acos(std::clamp(r.w, -1.0f, 1.0f)) < 0.0034906587f) r = Quat{};

  if (s.holding) {
    // The previous pose stays what was last sent: the leave test then measures
    // movement from where the head is held, and the rate limit on leaving starts
    // from the view, not from the centre (which let go of every hold away from
    // the centre at once and dropped the view towards the centre).
    s.previous_time = t;
    return false;
  }

  const float omega = angle_between(r, s.previous_rotation) / dt;
  if (omega > 6.0f) r = slerp(s.previous_rotation, r, 6.0f / omega);

  s.previous_position = position;
  s.previous_rotation = normalised(r);
  s.previous_time = t;
  rotation = r;
  return true;
}

// Glance zone among three: +half, 0 or -half (ties to the more negative).
float zone3(float n, float half) {
  const float up = std::fabs(n - half);
  const float centre = std::fabs(n);
  const float down = std::fabs(n + half);
  if (up < std::min(centre, down)) return half;
  if (centre < down) return 0.0f;
  return -half;
}

// Glance zone among five: +full, +half, 0, -half, -full (ties to the more negative).
float zone5(float n, float full) {
  const float half = full / 2.0f;
  const float d_full = std::fabs(n - full);
  const float d_half = std::fabs(n - half);
  const float d_zero = std::fabs(n);
  const float d_nhalf = std::fabs(n + half);
  const float d_nfull = std::fabs(n + full);
  if (d_full < d_half && d_full < d_zero && d_full < d_nhalf && d_full < d_nfull) return full;
  if (d_half < d_zero && d_half < d_nhalf && d_half < d_nfull) return half;
  if (d_zero < d_nhalf && d_zero < d_nfull) return 0.0f;
  if (d_nhalf < d_nfull) return -half;
  return -full;
}

// Stage 12: the glance zones with hysteresis and dwell. n, m: clamped yaw and pitch.
void glance_stage(MappingState& s, const MappingParams& p, std::uint8_t mode, float n, float m,
                  double t, MappedPose& out) {
  const float my = std::fabs(p.max_yaw);
  const float mp = std::fabs(p.max_pitch);
  const float gs = p.glance_sensitivity > 0.05f ? p.glance_sensitivity : 1.0f;
  const float ty = kGlanceTY[mode];
  const float tp = kGlanceTP[mode];

  const float yaw_entry = std::max(3.0f * p.dz_yaw, ty * my);
  const float y0 = yaw_entry / gs;
  const float y1 = std::max(1.55f * yaw_entry, 0.85f * my) / gs;
  const float p0 = std::max(2.4f * p.dz_pitch, tp * mp) / gs;
  const float p_up =
      std::max(0.9f * p.dz_pitch, std::min(0.22f * p0, std::max(0.9f * p.dz_pitch, 0.07f * mp)));
  const float p_down = std::min(0.7f * p0, std::max(1.3f * p.dz_pitch, 0.18f * mp));

  const float sn = zone_sign(n);
  const float sm = zone_sign(m);
  const float an = std::fabs(n);
  const float am = std::fabs(m);
  float f = 0.0f;
  float e = 0.0f;
  float ce = 0.0f;
  // Mode 1's yaw rule, also used by mode 3 near the pitch centre.
  auto lateral_rule = [&] {
    if (an >= y0) {
      if (an >= y1) {
        f = sn * my;
      } else if (f == 0.0f) {
        f = sn * my / 2.0f;
      }
    }
  };
  auto grid_rule = [&] {
    f = zone3(n, my / 2.0f);
    e = zone3(m, mp / 2.0f);
    ce = ((e != 0.0f ? e : m) > 0.0f) ? p_up : p_down;
    if (an >= y0 && f == 0.0f) f = sn * my / 2.0f;
    if (am >= ce && e == 0.0f) e = sm * mp / 2.0f;
  };
  switch (mode) {
    case 0:
      f = zone3(n, my / 2.0f);
      if (an >= y0 && f == 0.0f) f = sn * my / 2.0f;
      break;
    case 1:
      f = zone5(n, my);
      lateral_rule();
      break;
    case 2:
      grid_rule();
      break;
    default:
      if (zone3(m, mp / 2.0f) != 0.0f) {
        grid_rule();
      } else {
        f = zone5(n, my);
        ce = m > 0.0f ? p_up : p_down;
        if (am >= ce) {
          e = sm * mp / 2.0f;
          if (an >= y0 && f == 0.0f) f = sn * my / 2.0f;
        } else {
          e = 0.0f;
          lateral_rule();
        }
      }
      break;
  }

  const bool pitch_modes = mode >= 2;
  bool to_switch = false;
  if (s.glance_target[0] == 0.0f && s.glance_target[1] == 0.0f) {
    to_switch = (f != 0.0f && an >= y0) || (pitch_modes && am >= ce);
  } else {
    const float g = std::max(1.7f * p.dz_pitch, 0.65f * p0);
    const float rp = s.glance_target[1] > 0.0f
                         ? std::min(0.5f * g, std::max(p.dz_pitch, 0.75f * p_up))
                         : std::min(0.7f * g, std::max(1.2f * p.dz_pitch, 0.75f * p_down));
    to_switch = !(an <= std::max(2.0f * p.dz_yaw, 0.65f * y0) && am <= rp);
  }
  if (!to_switch) {
    mapping_clear_glance(s);
  } else if (f == s.glance_target[0] && e == s.glance_target[1]) {
    s.glance_candidate.armed = false;
  } else {
    const float margin_yaw =
        std::max({6.0f * p.glance_margin, 40.0f * p.out_band_angle, 0.08f * my}) / gs;
    const float margin_pitch =
        std::max({5.0f * p.glance_margin, 28.0f * p.out_band_angle, 0.06f * mp}) / gs;
    if (std::fabs(n - s.glance_target[0]) >= margin_yaw ||
        std::fabs(m - s.glance_target[1]) >= margin_pitch) {
      GlanceCandidate& c = s.glance_candidate;
      if (!c.armed || c.yaw != f || c.pitch != e) {
        c = GlanceCandidate{true, t, f, e};
      } else if (t - c.since >= std::clamp(0.65f * p.transition_speed, 0.08f, 0.2f)) {
        s.glance_target[0] = f;
        s.glance_target[1] = e;
        c.armed = false;
      }
    } else {
      s.glance_candidate.armed = false;
    }
  }
  out.yaw = s.glance_target[0];
  out.pitch = s.glance_target[1];
  out.roll = out.x = out.y = out.z = 0.0f;
}

}  // namespace

float one_euro_step(OneEuroSlot& slot, float v, double t) {
  if (!slot.started) {
    slot.previous = v;
    slot.previous_time = t;
    slot.previous_derivative = 0.0f;
    slot.started = 1;
    return v;
  }
  const float dt = std::max(static_cast<float>(t - slot.previous_time), kMinStep);
  float r = kTwoPi * slot.derivative_cutoff * dt;
  const float a_d = r / (r + 1.0f);
  const float d = ((v - slot.previous) / dt - slot.previous_derivative) * a_d +
                  slot.previous_derivative;
  const float cutoff = std::fabs(d) * slot.beta + slot.min_cutoff;
  r = kTwoPi * cutoff * dt;
  const float a = r / (r + 1.0f);
  const float result = slot.previous + a * (v - slot.previous);
  slot.previous = result;
  slot.previous_time = t;
  slot.previous_derivative = d;
  return result;
}

MappingState::MappingState() {
  mapping_reset_filters(*this);
  mapping_clear_glance(*this);
}

void mapping_reset_eyes(MappingState& s) {
  set_slot(s.eye_filter_x, kEyeFilterMinCutoff, kEyeFilterBeta);
  set_slot(s.eye_filter_y, kEyeFilterMinCutoff, kEyeFilterBeta);
  s.eye_since = 0.0;
  s.eye_offset[0] = s.eye_offset[1] = 0.0f;
  s.eye_baseline_count = 0;
  s.eye_sum[0] = s.eye_sum[1] = 0.0f;
  s.eye_mean[0] = s.eye_mean[1] = 0.0f;
  s.eye_smoothed[0] = s.eye_smoothed[1] = 0.0f;
}

void mapping_reset_filters(MappingState& s) {
  s.started = false;
  s.hold_enter.armed = false;
  s.hold_leave.armed = false;
  for (OneEuroSlot* slot : {&s.filter_x, &s.filter_y, &s.filter_z, &s.filter_rx, &s.filter_ry,
                            &s.filter_rz}) {
    set_slot(*slot, kPoseFilterResetMinCutoff, kPoseFilterResetBeta);
  }
  s.previous_rotation = Quat{};
  s.previous_position = Vec3{};
  s.still_count = 0;
  s.hold_anchor = Vec3{};
  s.holding = false;
  mapping_reset_eyes(s);
}

void mapping_clear_glance(MappingState& s) {
  s.glance_target[0] = s.glance_target[1] = 0.0f;
  s.glance_candidate.armed = false;
}

MappedPose map_pose(MappingState& s, const RelativeSample& in, const MappingParams& p,
                    bool glance) {
  const double t = in.time;
  MappedPose out;

  if (p.eye_tracking && in.eyes_fresh) eye_stage(s, in, p);

  Quat rotation;
  Vec3 position;
  if (!s.started) {
    s.started = true;
    s.previous_time = t;
    s.previous_position = in.translation;
    s.previous_rotation = in.rotation;
    rotation = in.rotation;
    position = in.translation;
  } else {
    const float dt = std::max(static_cast<float>(t - s.previous_time), kMinStep);
    hold_stage(s, in, dt);
    if (!filter_stage(s, in, dt, rotation, position)) return out;
  }

  // Euler angles of the normalised rotation: B yaw, A pitch, C roll.
  const Quat q = normalised(rotation);
  const float a = std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
  const float sb = 2.0f * (q.w * q.y - q.z * q.x);
  const float b = std::fabs(sb) >= 1.0f ? std::copysign(1.5707964f, sb) : std::asin(sb);
  const float c = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));

  // Curves, intervention and sensitivities.
  const float o = p.intervention > 0.05f ? p.intervention : 1.0f;
  float g = p.gamma;
  if (o != 1.0f) g = std::clamp(g / std::sqrt(o), 0.25f, 2.5f);
  float v[6];
  if (g != 1.0f) {
    const float e = std::clamp(g, 0.1f, 3.0f);
    v[0] = sign_of(b) * std::pow(std::fabs(b), e);
    v[1] = -sign_of(a) * std::pow(std::fabs(a), e);
    v[2] = -sign_of(c) * std::pow(std::fabs(c), e);
  } else {
    v[0] = b;
    v[1] = -a;
    v[2] = -c;
  }
  v[0] = v[0] * p.sens_yaw * o;
  v[1] = v[1] * p.sens_pitch * o;
  v[2] = v[2] * p.sens_roll * o;
  v[3] = position.x * p.pos_x * o;
  v[4] = position.y * p.pos_y * o;
  v[5] = position.z * p.pos_z * o;
  if (p.pos_gamma != 1.0f) {
    const float e = std::clamp(p.pos_gamma, 0.1f, 3.0f);
    for (int i = 3; i < 6; ++i) v[i] = sign_of(v[i]) * std::pow(std::fabs(v[i]), e);
  }
  v[5] = -v[5];

  // Backlash dead zones around what was last sent.
  const float zones[6] = {p.dz_yaw, p.dz_pitch, p.dz_roll, p.dz_x, p.dz_y, p.dz_z};
  for (int i = 0; i < 6; ++i) {
    const float r = s.deadzone_reference[i];
    const float d = v[i] - r;
    v[i] = std::fabs(d) <= zones[i] ? r : r + d - sign_of(d) * zones[i];
  }

  if (s.suppress_zero && v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f && v[3] == 0.0f &&
      v[4] == 0.0f && v[5] == 0.0f) {
    return out;
  }
  s.suppress_zero = false;

  if (p.eye_tracking) {
    v[0] += s.eye_offset[0];
    v[1] += s.eye_offset[1];
  }

  bool unchanged = true;
  for (int i = 0; i < 6; ++i) unchanged = unchanged && v[i] == s.deadzone_reference[i];
  if (unchanged) return out;

  // Limits and centre snap; a negative limit acts as its magnitude.
  const float snap = std::max(0.12f * std::max({p.dz_yaw, p.dz_pitch, p.dz_roll}), 0.005f);
  const float limits[6] = {std::fabs(p.max_yaw), std::fabs(p.max_pitch), std::fabs(p.max_roll),
                           std::fabs(p.max_x),   std::fabs(p.max_y),     std::fabs(p.max_z)};
  for (int i = 0; i < 2; ++i) {
    if (std::fabs(v[i]) < snap) v[i] = 0.0f;
    v[i] = std::clamp(v[i], -limits[i], limits[i]);
  }
  if (glance) {
    const std::uint8_t mode = p.glance_mode < 4 ? p.glance_mode : 0;
    glance_stage(s, p, mode, v[0], v[1], t, out);
  } else {
    if (std::fabs(v[2]) < snap) v[2] = 0.0f;
    const float position_snap[3] = {0.0007f, 0.0007f, 0.0015f};
    for (int i = 3; i < 6; ++i) {
      if (std::fabs(v[i]) < position_snap[i - 3]) v[i] = 0.0f;
    }
    for (int i = 2; i < 6; ++i) v[i] = std::clamp(v[i], -limits[i], limits[i]);
    mapping_clear_glance(s);
    out.yaw = v[0];
    out.pitch = v[1];
    out.roll = v[2];
    out.x = v[3];
    out.y = v[4];
    out.z = v[5];
  }
  if (!std::isfinite(out.yaw) || !std::isfinite(out.pitch) || !std::isfinite(out.roll) ||
      !std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) {
    return MappedPose{};
  }
  out.valid = 1;
  return out;
}

}  // namespace talvor
