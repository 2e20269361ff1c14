#include "tracking/tracker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "tracking/process_env.h"
#include "tracking/quat.h"
#include "tracking/simulated.h"
#include "tracking/view_anchoring.h"

namespace talvor {

namespace {

class SteadyTrackerClock final : public TrackerClock {
 public:
  double now() override { return std::chrono::duration<double>(steady_now() - start_).count(); }
  void sleep(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

 private:
  std::chrono::steady_clock::time_point start_ = steady_now();
};

// A view whose six values are all below 0.001 in magnitude counts as no answer.
bool usable_view(const std::optional<ViewPose>& v) {
  if (!v) return false;
  const float values[6] = {v->heading, v->pitch, v->roll, v->x, v->y, v->z};
  return std::any_of(std::begin(values), std::end(values),
                     [](float x) { return !(std::fabs(x) < 0.001f); });
}

std::string format_number(const char* format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

std::string bracketed(const float* v) {
  return "[" + format_number("%.3f", v[0]) + ", " + format_number("%.3f", v[1]) + ", " +
         format_number("%.3f", v[2]) + "]";
}

const char* text_of(bool b) { return b ? "true" : "false"; }

}  // namespace

std::shared_ptr<TrackerClock> make_steady_tracker_clock() {
  return std::make_shared<SteadyTrackerClock>();
}

Tracker::Tracker(TrackerCommandReceiver commands, TrackerPorts ports, TrackerOptions options)
    : commands_(std::move(commands)), ports_(std::move(ports)), options_(std::move(options)) {
  if (!options_.clock) options_.clock = make_steady_tracker_clock();
  if (!options_.read_env) options_.read_env = read_env_text;
  now_ = options_.clock->now();
  state_.events.reserve(8);
  state_.simulated = env("TLVR_SIMULATED").has_value();
  external_view_flag_ = std::make_shared<std::atomic<bool>>(false);
  ports_.simulator->spawn_view_poller(external_view_flag_);
}

std::optional<std::string> Tracker::env(const char* name) { return options_.read_env(name); }

void Tracker::write_stderr(const std::string& line) {
  if (options_.write_stderr) {
    options_.write_stderr(line);
  } else {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
}

bool Tracker::zero_base() { return zero_base_output(*ports_.output); }

ViewPose Tracker::effective_base() { return zero_base() ? ViewPose{} : state_.base_view; }

void Tracker::set_transition(const ViewPose& pose) {
  transition_set(state_.transition, pose);
  state_.held_back.reset();
}

void Tracker::tick() {
  TrackerState& s = state_;
  options_.clock->sleep(options_.timings.tick);
  now_ = options_.clock->now();
  const double now = now_;

  for (TrackerCommand command = tracker_command_try_recv(commands_);
       command.kind != TrackerCommand::Kind::None; command = tracker_command_try_recv(commands_)) {
    handle(command);
  }

  if (ports_.trackir->poll_recenter() && s.running) tracker_recenter(*this, now);

  s.external_view = external_view_flag_->load();

  if (s.glide.mode != GlideMode::None) tracker_glide_advance(*this, now);

  const bool wanted = s.running || s.readying || s.countdown.armed || s.view_retry.pending;
  if (wanted != s.camera_on) {
    ports_.camera->set_running(wanted);
    s.camera_on = wanted;
    s.camera_switch_time = now;
  }

  bool have_sample = true;
  if (s.simulated) {
    simulated_pose(now, s.sample);
    ++s.fed_count;
  } else {
    std::uint64_t frames = s.frames_seen;
    ports_.camera->read_latest_face_sample(s.sample, frames);
    if (s.sample.kind == 2) {
      have_sample = false;
    } else if (frames != s.frames_seen) {
      // A tick is fed when the camera decoded a frame since the last one, face
      // or not; a silent camera feeds nothing.
      ++s.fed_count;
    }
    s.frames_seen = frames;
  }
  if (have_sample) {
    if (s.sample.has_face) {
      s.last_face_time = now;
      s.face_seen = true;
      s.pause_failed = false;
      if (s.paused_by_us && !s.toggle_in_flight && now >= s.next_resume_try) {
        s.paused_by_us = false;
        s.toggle_was_pause = false;
        s.events.push_back(TrackerEvent::ToggleSimPause);
      }
    }
    if ((s.running || s.readying) && !s.paused && !s.external_view) map_sample();
  }

  if (s.countdown.armed && now >= s.countdown.time) end_countdown();
  if (s.view_retry.pending && now >= s.view_retry.next) start_view_reads();
  check_auto_pause();
  output_transition();
  run_events();
  if (now - s.last_debug_time >= options_.timings.debug_period) debug_second();
  if (options_.post_status && now >= s.next_status_time) {
    s.next_status_time = now + options_.timings.status_period;
    options_.post_status(build_status());
  }
}

void Tracker::handle(TrackerCommand& command) {
  TrackerState& s = state_;
  const double now = now_;
  switch (command.kind) {
    case TrackerCommand::Kind::Toggle:
      if (!s.running) {
        if (s.readying || s.countdown.armed || s.view_retry.pending) {
          stop();
        } else {
          start_countdown();
        }
      } else if (s.begun) {
        stop();
      } else if (!s.paused) {
        pause(true);
      } else {
        resume();
      }
      break;
    case TrackerCommand::Kind::Stop:
      stop();
      break;
    case TrackerCommand::Kind::Recenter:
      if (s.running) tracker_recenter(*this, now);
      break;
    case TrackerCommand::Kind::Rebase:
      if (s.running) tracker_rebase(*this, std::nullopt, now);
      break;
    case TrackerCommand::Kind::SetGlance:
      s.glance_requested = command.glance;
      s.transition_seconds = s.params.transition_speed;
      s.transition.smooth = s.glance_active || !s.params.instant_transitions;
      break;
    case TrackerCommand::Kind::Configure:
      if (command.config) {
        const TrackerConfig& c = *command.config;
        s.params = c.mapping;
        s.fixed_rate = c.fixed_rate;
        s.target_fps = c.target_fps;
        s.auto_pause = c.auto_pause != 0;
        s.auto_pause_delay = c.auto_pause_delay;
        s.transition_seconds = s.params.transition_speed;
        s.transition.smooth = s.glance_active || !s.params.instant_transitions;
        ports_.camera->set_camera(c.camera_name);
        ports_.camera->set_resolution(c.camera_resolution);
        command.config.reset();
      }
      break;
    case TrackerCommand::Kind::MoveView: {
      const bool rebase_at_end = s.running && !zero_base();
      if (rebase_at_end) pause(false);
      tracker_glide_start(*this, command.view, command.duration, rebase_at_end, now);
      break;
    }
    case TrackerCommand::Kind::RestartCamera:
      ports_.camera->restart();
      break;
    case TrackerCommand::Kind::None:
      break;
  }
}

void Tracker::start_countdown() {
  TrackerState& s = state_;
  s.countdown.armed = false;
  s.view_retry.pending = false;
  s.initial_view.reset();
  s.reference_captured = false;
  s.auto_center_timer.armed = false;
  mapping_reset_filters(s.mapping);
  std::fill(std::begin(s.mapping.deadzone_reference), std::end(s.mapping.deadzone_reference), 0.0f);
  s.readying = true;
  if (zero_base()) {
    s.base_ready = true;
    s.base_retries = 0;
    s.mapping.suppress_zero = true;
  } else {
    s.base_ready = false;
    s.base_retries = 60;
  }
  s.countdown = Timer{true, now_ + options_.timings.countdown};
}

void Tracker::pause(bool switch_outputs) {
  TrackerState& s = state_;
  s.paused = true;
  set_transition(s.last_sent.value_or(ViewPose{}));
  if (switch_outputs) {
    if (ports_.output->output_is_trackir()) {
      ports_.trackir->set_flags(false);
    } else if (ports_.output->xcamera_detected()) {
      ports_.output->xcamera_set_head_tracking(false);
    }
  }
  s.pause_watch = false;
}

void Tracker::resume() {
  TrackerState& s = state_;
  s.paused = false;
  if (ports_.output->output_is_trackir()) {
    ports_.trackir->set_flags(true);
  } else if (ports_.output->xcamera_detected()) {
    ports_.output->xcamera_set_head_tracking(true);
  }
  if (s.running) {
    s.pause_watch = true;
    s.last_face_time = now_;
    s.next_pause_check = now_ + options_.timings.first_pause_check;
  }
}

void Tracker::begin(std::optional<ViewPose> base, double now) {
  TrackerState& s = state_;
  s.view_retry.pending = false;
  s.initial_view = base;
  ViewPose p;
  if (zero_base()) {
    s.base_candidate.reset();
    s.stable_reads = 0;
    s.base_retries = 0;
    s.reference_captured = false;
    s.base_ready = true;
    s.mapping.suppress_zero = true;
  } else {
    s.base_candidate = base;
    s.stable_reads = 0;
    s.base_retries = 60;
    s.reference_captured = false;
    s.base_ready = false;
    p = base.value_or(ViewPose{});
  }
  set_transition(p);
  s.last_sent = p;
  std::fill(std::begin(s.mapping.deadzone_reference), std::end(s.mapping.deadzone_reference), 0.0f);
  s.readying = false;
  s.begun = true;
  s.running = true;
  s.pause_watch = true;
  s.face_seen = false;
  s.last_face_time = now;
  s.next_pause_check = now + options_.timings.first_pause_check;
  s.settle_until = Timer{true, now + options_.timings.begin_settle};
  s.transition_seconds = s.params.transition_speed;
  s.transition.smooth = s.glance_active || !s.params.instant_transitions;
  if (ports_.output->output_is_trackir()) {
    ports_.trackir->open();
    ports_.trackir->set_flags(true);
  } else if (ports_.output->xcamera_detected()) {
    ports_.output->xcamera_set_head_tracking(true);
  }
}

void Tracker::stop() {
  TrackerState& s = state_;
  s.countdown.armed = false;
  s.view_retry.pending = false;
  s.pause_watch = false;
  s.readying = false;
  s.begun = false;
  if (!s.running) return;
  s.running = false;
  const bool trackir = ports_.output->output_is_trackir();
  const bool xcamera = !trackir && ports_.output->xcamera_detected();
  if (trackir) {
    ports_.trackir->set_flags(false);
  } else if (xcamera) {
    ports_.output->xcamera_set_head_tracking(false);
  }
  if (!trackir && !xcamera && s.initial_view) ports_.pilots_head->send_pilots_head(*s.initial_view);
  s.base_candidate.reset();
  s.stable_reads = 0;
  s.initial_view.reset();
  s.reference_captured = false;
  s.base_ready = false;
  s.auto_center_timer.armed = false;
  s.paused = false;
  s.paused_by_us = false;
  mapping_clear_glance(s.mapping);
  mapping_reset_filters(s.mapping);
}

bool Tracker::send_output(const ViewPose& pose, double now) {
  TrackerState& s = state_;
  if (s.paused) return false;
  if (s.fixed_rate == 1 && 1.0 / std::max(static_cast<double>(s.target_fps), 1.0) > now - s.last_send_time) {
    return false;
  }
  ports_.output->send_pose(pose);
  s.last_send_time = now;
  s.last_sent = pose;
  const ViewPose base = effective_base();
  float* r = s.mapping.deadzone_reference;
  r[0] = pose.heading - base.heading;
  r[1] = pose.pitch - base.pitch;
  r[2] = pose.roll - base.roll;
  r[3] = pose.x - base.x;
  r[4] = pose.y - base.y;
  r[5] = pose.z - base.z;
  return true;
}

void Tracker::map_sample() {
  TrackerState& s = state_;
  const double now = now_;
  const FaceSample& face = s.sample;
  auto zero_angles = [&s] { s.status_pose[0] = s.status_pose[1] = s.status_pose[2] = 0.0f; };
  auto capture_reference = [&] {
    s.reference_rotation = face.rotation;
    s.reference_translation = face.translation;
    s.begun = false;
    s.reference_captured = true;
    mapping_reset_eyes(s.mapping);
  };

  if (s.readying) {
    zero_angles();
    return;
  }
  if (!face.has_face) {
    s.face_status = FaceStatus::NoFace;
    return;
  }
  s.face_status = face.low_confidence ? FaceStatus::Limited : FaceStatus::Ok;

  const bool zb = zero_base();
  const std::uint8_t kind = zb ? 1 : 0;
  if (s.zero_base_seen != 2 && s.zero_base_seen != kind) {
    // The user switched the output while tracking: start over from the new base.
    mapping_reset_filters(s.mapping);
    s.auto_center_timer.armed = false;
    std::fill(std::begin(s.mapping.deadzone_reference), std::end(s.mapping.deadzone_reference), 0.0f);
    s.base_ready = true;
    s.base_retries = 0;
    const ViewPose p = zb ? ViewPose{} : s.base_view;
    set_transition(p);
    s.last_sent = p;
    s.zero_base_seen = kind;
    capture_reference();
  } else {
    s.zero_base_seen = kind;
    if (!s.reference_captured) {
      capture_reference();
      // The first face after the start: the base view is confirmed from the next tick on.
      if (!s.base_ready) return;
    }
  }

  if (zb) {
    s.base_ready = true;
    if (!s.last_sent) {
      set_transition(ViewPose{});
      s.last_sent = ViewPose{};
    }
  } else if (!s.base_ready) {
    tracker_capture_base_view(*this);
    if (s.base_retries != 0) return;
    s.base_ready = true;
  }

  if (s.settle_until.armed) {
    if (s.settle_until.time > now) {
      zero_angles();
      return;
    }
    s.settle_until.armed = false;
  }

  RelativeSample rel;
  rel.rotation = quat_multiply(quat_conjugate(s.reference_rotation), face.rotation);
  rel.time = now;
  rel.eyes_fresh = static_cast<std::uint8_t>(face.kind & 0xff);
  rel.eyes = face.eyes;
  rel.translation = Vec3{face.translation.x - s.reference_translation.x,
                         face.translation.y - s.reference_translation.y,
                         face.translation.z - s.reference_translation.z};
  rel.low_confidence = s.face_status != FaceStatus::Ok ? 1 : 0;

  const bool glance = s.glance_requested && (!s.glance_delay_until.armed || now >= s.glance_delay_until.time);
  const MappedPose mapped = map_pose(s.mapping, rel, s.params, glance);
  if (!mapped.valid) {
    zero_angles();
    return;
  }

  if (glance != s.glance_active) {
    s.glance_active = glance;
    s.transition_seconds = s.params.transition_speed;
    s.transition.smooth = glance || !s.params.instant_transitions;
  }

  double duration;
  bool ease;
  if (glance) {
    const float* target = s.mapping.glance_target;
    if (target[0] != s.glance_target_seen[0] || target[1] != s.glance_target_seen[1]) {
      s.glance_target_seen[0] = target[0];
      s.glance_target_seen[1] = target[1];
      duration = std::max({static_cast<double>(s.params.transition_speed), 0.12, 0.3});
      ease = true;
    } else {
      duration = std::max(static_cast<double>(s.params.transition_speed), 0.12);
      ease = false;
    }
  } else {
    s.glance_target_seen[0] = s.glance_target_seen[1] = 0.0f;
    duration = s.transition_seconds;
    ease = false;
  }

  const ViewPose base = zb ? ViewPose{} : s.base_view;
  const ViewPose target{mapped.yaw + base.heading, mapped.pitch + base.pitch,
                        mapped.roll + base.roll,   mapped.x + base.x,
                        mapped.y + base.y,         mapped.z + base.z};
  if (output_change_exceeds(target, s.transition.target,
                            std::max(0.5f * s.params.out_band_angle, 0.02f),
                            std::max(0.5f * s.params.out_band_pos, 0.0005f))) {
    s.transition.ease = ease;
    s.held_back.reset();
    if (const auto immediate = transition_retarget(s.transition, target, duration, now)) {
      // With transitions off nothing resends the target: keep what the rate
      // limit refused, or the view would stay short of where the head stopped.
      if (!send_output(*immediate, now)) s.held_back = *immediate;
    }
  }

  s.status_pose[0] = mapped.yaw;
  s.status_pose[1] = mapped.pitch;
  s.status_pose[2] = mapped.roll;
  s.status_pose[3] = mapped.x;
  s.status_pose[4] = mapped.y;
  s.status_pose[5] = mapped.z;

  if (s.params.auto_center && auto_center_due(*this, mapped, now)) tracker_recenter(*this, now);
}

void Tracker::end_countdown() {
  TrackerState& s = state_;
  s.countdown.armed = false;
  if (zero_base()) {
    begin(std::nullopt, now_);
    return;
  }
  const std::optional<ViewPose> view = ports_.pilots_head->read_pilots_head();
  if (usable_view(view)) {
    begin(view, now_);
  } else {
    s.view_retry = ViewRetry{true, 0, now_ + options_.timings.start_read_interval};
  }
}

void Tracker::start_view_reads() {
  TrackerState& s = state_;
  const std::optional<ViewPose> view = ports_.pilots_head->read_pilots_head();
  if (usable_view(view)) {
    begin(view, now_);
    return;
  }
  ++s.view_retry.count;
  if (s.view_retry.count >= options_.timings.start_read_retries) {
    s.view_retry.pending = false;
    s.readying = false;
    s.begun = false;
    s.events.push_back(TrackerEvent::StartCancelled);
  } else {
    s.view_retry.next = now_ + options_.timings.start_read_interval;
  }
}

void Tracker::check_auto_pause() {
  TrackerState& s = state_;
  if (!s.pause_watch || now_ < s.next_pause_check) return;
  s.next_pause_check = now_ + options_.timings.pause_check_period;
  if (s.auto_pause && s.face_seen && now_ - s.last_face_time >= s.auto_pause_delay && !s.paused_by_us &&
      !s.toggle_in_flight && !s.pause_failed) {
    s.paused_by_us = true;
    s.toggle_was_pause = true;
    s.events.push_back(TrackerEvent::ToggleSimPause);
  }
}

void Tracker::output_transition() {
  TrackerState& s = state_;
  if (!s.running || s.paused) return;
  std::optional<ViewPose> pose = transition_sample(s.transition, now_);
  if (!pose) pose = s.held_back;
  if (!pose) return;
  // Same rule as the immediate send; paused is already excluded.
  if (send_output(*pose, now_)) s.held_back.reset();
}

void Tracker::run_events() {
  TrackerState& s = state_;
  if (s.toggle_in_flight) {
    if (const std::optional<bool> ok = ports_.simulator->take_auto_pause_outcome()) {
      s.toggle_in_flight = false;
      if (!*ok && s.toggle_was_pause) {
        // The simulator did not pause: nothing to resume later, and no retry
        // until the face has been seen again.
        s.paused_by_us = false;
        s.pause_failed = true;
      } else if (!*ok) {
        // Still paused: try again, no sooner than the next pause check.
        s.paused_by_us = true;
        s.next_resume_try = now_ + options_.timings.pause_check_period;
      }
    }
  }
  for (const TrackerEvent event : s.events) {
    switch (event) {
      case TrackerEvent::ToggleSimPause:
        ports_.simulator->spawn_auto_pause();
        s.toggle_in_flight = true;
        break;
      case TrackerEvent::StartCancelled:
        write_stderr("[tracker] could not read the view from X-Plane; start cancelled\n");
        break;
    }
  }
  s.events.clear();
}

void Tracker::debug_second() {
  TrackerState& s = state_;
  if (env("TLVR_DEBUG")) {
    const TrackerStatus status = build_status();
    write_stderr(std::string("[engine] running=") + text_of(s.running) + " paused=" +
                 text_of(s.paused) + " readying=" + text_of(status.readying) +
                 " fed=" + std::to_string(s.fed_count) + " frames/s status=" +
                 face_status_name(s.face_status) + " ypr=" + bracketed(&s.status_pose[0]) +
                 " pos=" + bracketed(&s.status_pose[3]) + " external=" + text_of(s.external_view) +
                 "\n");
  }
  s.frames_per_second = s.fed_count;
  s.fed_count = 0;
  s.last_debug_time = now_;
}

TrackerStatus Tracker::build_status() const {
  const TrackerState& s = state_;
  TrackerStatus status;
  status.running = s.running;
  status.paused = s.paused;
  status.readying = s.running ? s.begun : (s.readying || s.countdown.armed || s.view_retry.pending);
  if (status.readying) {
    const double remaining = s.countdown.armed ? std::max(s.countdown.time - now_, 0.0) : 0.0;
    status.countdown_progress = static_cast<float>(
        std::clamp(1.0 - remaining / options_.timings.countdown, 0.0, 1.0));
    if (remaining >= 1.0) {
      status.countdown_text = format_number("%.0f", remaining);
    } else if (remaining > 0.0) {
      status.countdown_text = format_number("%.1f", remaining);
    } else {
      status.countdown_text = "HOLD";
    }
  }
  status.camera_status = ports_.camera->status_text();
  status.frames_per_second = s.frames_per_second;
  status.pose_yaw = s.status_pose[0];
  status.pose_pitch = s.status_pose[1];
  status.pose_roll = s.status_pose[2];
  status.face_warning = s.running && !s.paused && s.face_status != FaceStatus::Ok;
  status.no_face = s.face_status == FaceStatus::NoFace;
  status.camera_stalled = s.camera_on && s.frames_per_second == 0 &&
                          now_ - s.camera_switch_time >= options_.timings.stall_after_switch;
  return status;
}

void tracker_loop(TrackerCommandReceiver commands, TrackerPorts ports, TrackerOptions options,
                  std::stop_token stop) {
  Tracker tracker(std::move(commands), std::move(ports), std::move(options));
  while (!stop.stop_requested()) tracker.tick();
}

}  // namespace talvor
