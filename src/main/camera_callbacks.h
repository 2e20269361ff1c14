#pragma once
// The window's camera callbacks: a new listing, the privacy page, and the
// choice made in the "Choose a Camera" picker. UI thread only.
#include "main/shell_context.h"

namespace talvor {

class AppState;

// The picker's row `row` becomes the tracking camera; no such row does nothing.
void cb_camera_chosen(AppState& state, const TrackerCommandSender& tracker, int row);
// "Use the first camera": the first listed camera, when there is one; the
// picker closes either way.
void cb_camera_picker_dismissed(AppState& state, const TrackerCommandSender& tracker);

// refresh_cameras and open_camera_privacy_settings.
void install_camera_list_handlers(AppState& state, const ShellContext& ctx);
// camera_chosen and camera_picker_dismissed.
void install_camera_choice_handlers(AppState& state, const ShellContext& ctx);

}  // namespace talvor
