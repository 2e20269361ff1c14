#include "main/settings_commit.h"

#include <QString>

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "main/handler_frame.h"
#include "main/settings_mirror.h"
#include "main/ui_settings.h"
#include "settings/config.h"
#include "ui/app_state.h"

namespace talvor {

void tuning_to_ui(AppState& state, const Tuning& tuning) {
#define TALVOR_TUNING_TO_UI(key) state.set_##key(tuning.key);
  TALVOR_TUNING_KEYS(TALVOR_TUNING_TO_UI)
#undef TALVOR_TUNING_TO_UI
}

bool send_crash_reports_current(SettingsStore& store) {
  const std::filesystem::path file = settings_file();
  // Every pointer move of a slider drag commits: parse the file only when it
  // changed since the last good read.
  struct stat st {};
  std::optional<SettingsFileStamp> stamp;
  if (::stat(file.c_str(), &st) == 0) {
    stamp = SettingsFileStamp{file, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
    if (stamp == store.send_crash_reports_read) return store.send_crash_reports;
  }
  store.send_crash_reports_read.reset();
  if (auto saved = read_settings_file(file)) {
    store.send_crash_reports = saved->send_crash_reports;
    store.send_crash_reports_read = stamp;
    return store.send_crash_reports;
  }
  // A file caught half-written by another program, or briefly unreadable,
  // must not turn an opt-out back on: only a missing file means the default.
  std::error_code ec;
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return true;
  return store.send_crash_reports;
}

void aircraft_sensitivity_remember(SettingsStore& store, const std::string& aircraft, float tracking,
                                   float glance) {
  if (aircraft.empty()) return;
  std::lock_guard guard(store.sensitivities_lock);
  for (AircraftSensitivity& entry : store.sensitivities) {
    if (entry.aircraft == aircraft) {
      entry.tracking = tracking;
      entry.glance = glance;
      return;
    }
  }
  store.sensitivities.push_back(AircraftSensitivity{aircraft, tracking, glance});
}

void on_settings_changed(SettingsStore& store, const AppState& state) {
  aircraft_sensitivity_remember(store, state.aircraft_name().toStdString(), state.intervention(),
                                state.glance_sensitivity());
  // Read before the locks: the controller worker may be waiting for its own.
  const bool send_crash_reports = send_crash_reports_current(store);
  Saved snapshot = settings_from_ui(state);
  snapshot.send_crash_reports = send_crash_reports;
  {
    std::lock_guard presets(store.custom_presets_lock);
    std::lock_guard sensitivities(store.sensitivities_lock);
    std::lock_guard hotkeys(store.hotkeys_lock);
    snapshot.custom_presets = store.custom_presets;
    snapshot.sensitivities = store.sensitivities;
    snapshot.hotkeys = store.hotkeys;
    if (store.controller) {
      std::lock_guard mappings(store.controller->mappings_lock);
      snapshot.controller_mappings = store.controller->mappings;
    }
  }
  store.save(std::move(snapshot));
}

void cb_settings_changed(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker) {
  tracker_config_resend(state, tracker);
  const Tuning current = tuning_from_ui(state);
  bool departed = false;
  {
    std::lock_guard guard(store.reference_tuning_lock);
    // Exact comparison: a NaN anywhere counts as a change.
    departed = !(current == store.reference_tuning);
  }
  if (departed) state.set_preset_name(QStringLiteral("User"));
  on_settings_changed(store, state);
}

void cb_aircraft_changed(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker) {
  const std::string name = state.aircraft_name().toStdString();
  std::string previous;
  {
    std::lock_guard guard(store.current_aircraft_lock);
    if (name == store.current_aircraft) return;
    previous = std::exchange(store.current_aircraft, name);
  }
  // The values in force until now belong to the aircraft being left.
  aircraft_sensitivity_remember(store, previous, state.intervention(), state.glance_sensitivity());

  std::optional<AircraftSensitivity> known;
  {
    std::lock_guard guard(store.sensitivities_lock);
    for (const AircraftSensitivity& entry : store.sensitivities) {
      if (entry.aircraft == name) {
        known = entry;
        break;
      }
    }
  }
  // An aircraft seen for the first time keeps the values in force.
  if (!known) return;
  state.set_intervention(known->tracking);
  state.set_glance_sensitivity(known->glance);
  tracker_config_resend(state, tracker);
}

void install_aircraft_changed(AppState& state, const ShellContext& ctx) {
  state.set_aircraft_changed_handler(
      on_window(ctx.window, [store = ctx.store, tracker = ctx.tracker](AppState& s) {
        cb_aircraft_changed(*store, s, tracker);
      }));
}

void install_settings_save(AppState& state, const ShellContext& ctx) {
  state.set_settings_save_handler(
      on_window(ctx.window, [store = ctx.store](AppState& s) { on_settings_changed(*store, s); }));
}

void install_settings_changed(AppState& state, const ShellContext& ctx) {
  state.set_settings_changed_handler(
      on_window(ctx.window, [store = ctx.store, tracker = ctx.tracker](AppState& s) {
        cb_settings_changed(*store, s, tracker);
      }));
}

}  // namespace talvor
