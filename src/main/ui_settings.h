#pragma once
// The settings as the window holds them: the 54 mirrored keys copied between
// a Saved record and AppState, and the tracker configuration built from them.
// UI thread only.
#include "settings/saved.h"
#include "tracking/command_channel.h"

namespace talvor {

class AppState;

// Writes the 54 mirrored keys, in file order, value for value.
void settings_to_ui(const Saved& saved, AppState& state);
// The 54 mirrored keys from the window; the lists are empty and
// send_crash_reports keeps its default.
Saved settings_from_ui(const AppState& state);

// The tuning in use, read from its 31 properties.
Tuning tuning_from_ui(const AppState& state);

// Builds the configuration from the window's settings and sends it; a
// tracker that has ended drops it.
void tracker_config_send(const TrackerCommandSender& tracker, const AppState& state);
// Stores the output mode's low byte for the tracker and output first.
void tracker_config_resend(const AppState& state, const TrackerCommandSender& tracker);

}  // namespace talvor
