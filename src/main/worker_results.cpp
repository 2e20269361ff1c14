#include "main/worker_results.h"

#include <QString>

#include <utility>

#include "main/controller_callbacks.h"
#include "ui/app_state.h"

namespace talvor {

void ui_post_tracker_status(AppState& s, const TrackerStatus& t) {
  s.set_tracking_running(t.running);
  s.set_tracking_paused(t.paused);
  s.set_tracking_readying(t.readying);
  s.set_countdown_progress(t.countdown_progress);
  s.set_countdown_text(QString::fromStdString(t.countdown_text));
  s.set_tracking_face_lost(t.face_warning);
  s.set_camera_status_text(QString::fromStdString(t.camera_status));
  s.set_no_face(t.no_face);
  s.set_camera_waiting(t.camera_stalled);
  s.set_camera_fps(static_cast<int>(t.frames_per_second));
  s.set_head_yaw(t.pose_yaw);
  s.set_head_pitch(t.pose_pitch);
  s.set_head_roll(t.pose_roll);
}

void ui_post_sim_fps(AppState& s, std::int32_t fps) { s.set_sim_fps(fps); }

void ui_post_link_status(AppState& s, const LinkStatus& l) {
  s.set_sim_connected(l.reachable);
  s.set_link_status_text(QString::fromStdString(l.transport_text));
  s.set_xcamera_detected(l.xcamera_detected);
  if (l.xcamera_detected && !s.xcamera_hint_shown()) s.set_xcamera_hint_visible(true);
  if (l.aircraft_name) {
    s.set_aircraft_name(QString::fromStdString(*l.aircraft_name));
    s.seat_views_reload();
    s.aircraft_changed();
  }
  if (l.reachable) {
    s.set_sim_info_text(QString::fromStdString(l.version));
    s.set_diagnostics_visible(false);
  }
  if (l.log_changed) s.set_log_text(s.log_text() + QString::fromStdString(l.log_chunk));
}

namespace {

// Posts each value; on the UI thread it is applied while the window lives.
template <class T, class Apply>
std::function<void(T)> posting_sink(UiPost post, ShellHandle window, Apply apply) {
  return [post = std::move(post), window = std::move(window), apply](T value) {
    post([window, apply, value = std::move(value)] {
      if (auto w = ui_window(window)) apply(w->state(), value);
    });
  };
}

}  // namespace

std::function<void(TrackerStatus)> tracker_status_sink(UiPost post, ShellHandle window) {
  return posting_sink<TrackerStatus>(std::move(post), std::move(window), ui_post_tracker_status);
}

std::function<void(std::int32_t)> sim_fps_sink(UiPost post, ShellHandle window) {
  return posting_sink<std::int32_t>(std::move(post), std::move(window), ui_post_sim_fps);
}

LinkStatusSink link_status_sink(UiPost post, ShellHandle window) {
  return posting_sink<LinkStatus>(std::move(post), std::move(window), ui_post_link_status);
}

std::function<void()> ui_post_mappings_changed(const ShellContext& ctx) {
  return [window = ctx.window, controller = ctx.controller] {
    if (auto w = ui_window(window)) {
      controller_lists_refresh(w->state(), *controller);
      w->state().settings_save();
    }
  };
}

}  // namespace talvor
