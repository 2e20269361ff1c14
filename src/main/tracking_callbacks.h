#pragma once
// What the START dial, the control bar, the keys, the shortcuts and the
// controller do to the tracker: commands on its channel, and the intervention
// (the dial's scale factor, one for tracking and one for glance mode). Also
// the two one-time hints. UI thread only.
#include "main/shell_context.h"

namespace talvor {

class AppState;

// The intervention of the mode in force: glance_sensitivity while glance is
// on, else intervention.
float intervention_get(const AppState& state);
// Puts x on the grid 0.4, 0.45, ..., 2.0 and writes it to the mode's value.
// Neither resends the configuration nor commits.
void intervention_set(AppState& state, float x);
// The value intervention_set writes for x.
float intervention_snap(float x);

// Handler bodies that need the window.
void cb_intervention_step(AppState& state, const TrackerCommandSender& tracker, int step);
void cb_intervention_reset(AppState& state, const TrackerCommandSender& tracker);
void cb_glance_toggle(AppState& state, const TrackerCommandSender& tracker);
// Sends Stop and glance off whether or not the window lives; the flag only
// while it does.
void cb_tracking_stop(const ShellHandle& window, const TrackerCommandSender& tracker);
void cb_dial_hint_seen(SettingsStore& store, AppState& state);
void cb_xcamera_hint_dismissed(SettingsStore& store, AppState& state);

// Installers, each for the callbacks named.
void install_intervention_handlers(AppState& state, const ShellContext& ctx);  // intervention_step, _reset
void install_home_refresh_camera(AppState& state, const ShellContext& ctx);
// start_pause_toggle, tracking_stop, tracking_recenter, tracking_rebase, glance_toggle.
void install_tracking_handlers(AppState& state, const ShellContext& ctx);
void install_hint_handlers(AppState& state, const ShellContext& ctx);  // dial_hint_seen, xcamera_hint_dismissed

}  // namespace talvor
