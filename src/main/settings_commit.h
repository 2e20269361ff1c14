#pragma once
// The settings' way to disk and back into the tracker: the commit that turns
// the window's settings and the store's lists into one snapshot for the saver,
// the "User" rule of settings_changed, and the intervention values each
// aircraft keeps. UI thread only.
#include <string>

#include "main/shell_context.h"
#include "settings/saved.h"

namespace talvor {

class AppState;

// Writes the 31 tuning properties in key order.
void tuning_to_ui(AppState& state, const Tuning& tuning);

// The commit: the 54 mirrored properties, the store's lists, the controller's
// mappings and send_crash_reports as settings.json holds it now, sent to the
// saver as one snapshot. Refreshes the entry of the current aircraft first.
// Changes no property and sends the tracker nothing.
void on_settings_changed(SettingsStore& store, const AppState& state);

// send_crash_reports as settings.json holds it: true without a file; a file
// that exists but does not load gives the value last read (from the start or
// an earlier commit), so an opt-out made outside the program is never lost.
// The file is parsed again only when its modification time or size changed.
bool send_crash_reports_current(SettingsStore& store);

// Records the two intervention values of an aircraft (none for an empty name).
void aircraft_sensitivity_remember(SettingsStore& store, const std::string& aircraft, float tracking,
                                   float glance);

// Handler bodies.
// Resends the configuration, makes the preset "User" when the tuning left the
// reference, commits.
void cb_settings_changed(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker);
// Keeps the previous aircraft's values and brings back the new one's.
void cb_aircraft_changed(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker);

// Installers, each for the callbacks named.
void install_aircraft_changed(AppState& state, const ShellContext& ctx);
void install_settings_save(AppState& state, const ShellContext& ctx);
void install_settings_changed(AppState& state, const ShellContext& ctx);

}  // namespace talvor
