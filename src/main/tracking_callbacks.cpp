#include "main/tracking_callbacks.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <cmath>

#include "main/handler_frame.h"
#include "main/settings_commit.h"
#include "main/ui_settings.h"
#include "ui/app_state.h"

namespace talvor {

namespace {

constexpr float kInterventionLow = 0.4f;
constexpr float kInterventionHigh = 2.0f;
constexpr float kInterventionStep = 0.05f;

void send(const TrackerCommandSender& tracker, TrackerCommand command) {
  (void)send_tracker_command(tracker, std::move(command));  // a tracker that has ended drops it
}

// A command that needs no window: sent even when it is gone.
std::function<void()> sender_of(const TrackerCommandSender& tracker, TrackerCommand (*make)()) {
  return [tracker, make] { send(tracker, make()); };
}

}  // namespace

float intervention_get(const AppState& state) {
  return state.glance_active() ? state.glance_sensitivity() : state.intervention();
}

float intervention_snap(float x) {
  // Single precision throughout; halves round away from zero.
  const float steps = std::round((x - kInterventionLow) / kInterventionStep);
  const float v = steps * kInterventionStep + kInterventionLow;
  return std::min(kInterventionHigh, std::max(kInterventionLow, v));
}

void intervention_set(AppState& state, float x) {
  const float v = intervention_snap(x);
  if (state.glance_active()) state.set_glance_sensitivity(v);
  else state.set_intervention(v);
}

// The settings_changed handler resends and commits; the configuration is
// then sent once more.
void cb_intervention_step(AppState& state, const TrackerCommandSender& tracker, int step) {
  intervention_set(state, static_cast<float>(step) * kInterventionStep + intervention_get(state));
  state.settings_changed();
  tracker_config_resend(state, tracker);
}

void cb_intervention_reset(AppState& state, const TrackerCommandSender& tracker) {
  intervention_set(state, 1.0f);
  state.settings_changed();
  tracker_config_resend(state, tracker);
}

void cb_glance_toggle(AppState& state, const TrackerCommandSender& tracker) {
  const bool on = !state.glance_active();
  state.set_glance_active(on);
  send(tracker, TrackerCommand::set_glance(on));
}

void cb_tracking_stop(const ShellHandle& window, const TrackerCommandSender& tracker) {
  send(tracker, TrackerCommand::stop());
  send(tracker, TrackerCommand::set_glance(false));
  if (auto w = ui_window(window)) w->state().set_glance_active(false);
}

void cb_dial_hint_seen(SettingsStore& store, AppState& state) {
  state.set_dial_hint_shown(true);
  on_settings_changed(store, state);
}

void cb_xcamera_hint_dismissed(SettingsStore& store, AppState& state) {
  state.set_xcamera_hint_shown(true);
  state.set_xcamera_hint_visible(false);
  on_settings_changed(store, state);
}

void install_intervention_handlers(AppState& state, const ShellContext& ctx) {
  const auto tracker = ctx.tracker;
  state.set_intervention_step_handler(
      on_window(ctx.window, [tracker](AppState& s, int step) { cb_intervention_step(s, tracker, step); }));
  state.set_intervention_reset_handler(
      on_window(ctx.window, [tracker](AppState& s) { cb_intervention_reset(s, tracker); }));
}

void install_home_refresh_camera(AppState& state, const ShellContext& ctx) {
  state.set_home_refresh_camera_handler(sender_of(ctx.tracker, TrackerCommand::restart_camera));
}

void install_tracking_handlers(AppState& state, const ShellContext& ctx) {
  const auto tracker = ctx.tracker;
  state.set_start_pause_toggle_handler(sender_of(tracker, TrackerCommand::toggle));
  state.set_tracking_stop_handler([window = ctx.window, tracker] { cb_tracking_stop(window, tracker); });
  state.set_tracking_recenter_handler(sender_of(tracker, TrackerCommand::recenter));
  state.set_tracking_rebase_handler(sender_of(tracker, TrackerCommand::rebase));
  state.set_glance_toggle_handler(
      on_window(ctx.window, [tracker](AppState& s) { cb_glance_toggle(s, tracker); }));
}

void install_hint_handlers(AppState& state, const ShellContext& ctx) {
  const auto store = ctx.store;
  state.set_dial_hint_seen_handler(on_window(ctx.window, [store](AppState& s) { cb_dial_hint_seen(*store, s); }));
  state.set_xcamera_hint_dismissed_handler(
      on_window(ctx.window, [store](AppState& s) { cb_xcamera_hint_dismissed(*store, s); }));
}

}  // namespace talvor
