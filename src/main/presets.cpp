#include "main/presets.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <mutex>
#include <optional>

#include "main/handler_frame.h"
#include "main/settings_commit.h"
#include "main/ui_settings.h"
#include "ui/app_state.h"

namespace talvor {

namespace {

bool in_range(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

void reference_set(SettingsStore& store, const Tuning& tuning) {
  std::lock_guard guard(store.reference_tuning_lock);
  store.reference_tuning = tuning;
}

// Selecting a preset: the tracker gets it, and the tuning read back becomes
// the reference.
void preset_selected(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker) {
  tracker_config_resend(state, tracker);
  reference_set(store, tuning_from_ui(state));
  on_settings_changed(store, state);
}

}  // namespace

void factory_preset_apply(AppState& s, const FactoryPreset& p) {
  s.set_preset_name(QString::fromUtf8(p.name));
  s.set_sens_yaw(p.sens_yaw);
  s.set_sens_pitch(p.sens_pitch);
  s.set_pos_x(p.pos_x);
  s.set_pos_y(p.pos_y);
  s.set_pos_z(p.pos_z);
  s.set_smoothing(p.smoothing);
  s.set_gamma(p.gamma);
  s.set_dz_yaw(p.dead_zone);
  s.set_dz_pitch(p.dead_zone);
  s.set_dz_roll(p.dead_zone);
  s.set_max_yaw(p.max_yaw);
  s.set_max_pitch(p.max_pitch);
  s.set_transition_speed(p.transition_speed);
  s.set_angular_scale(p.angular_scale);
  s.set_position_scale(p.position_scale);
}

std::string custom_preset_new_name(const std::vector<CustomPreset>& presets) {
  for (unsigned long n = 1;; ++n) {
    std::string name = "Custom " + std::to_string(n);
    bool taken = false;
    for (const CustomPreset& p : presets) taken = taken || p.name == name;
    if (!taken) return name;
  }
}

void custom_presets_model_refresh(SettingsStore& store, AppState& state) {
  QList<PresetEntry> rows;
  {
    std::lock_guard guard(store.custom_presets_lock);
    rows.reserve(static_cast<qsizetype>(store.custom_presets.size()));
    for (const CustomPreset& p : store.custom_presets) rows.push_back(PresetEntry{QString::fromStdString(p.name), true});
  }
  state.set_custom_presets(std::move(rows));
}

void cb_factory_preset_select(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker,
                              int index) {
  if (!in_range(index, kFactoryPresets.size())) return;
  factory_preset_apply(state, kFactoryPresets[static_cast<std::size_t>(index)]);
  preset_selected(store, state, tracker);
}

void cb_custom_preset_select(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker,
                             int index) {
  CustomPreset chosen;
  {
    std::lock_guard guard(store.custom_presets_lock);
    if (!in_range(index, store.custom_presets.size())) return;
    chosen = store.custom_presets[static_cast<std::size_t>(index)];
  }
  tuning_to_ui(state, chosen.tuning);
  state.set_preset_name(QString::fromStdString(chosen.name));
  preset_selected(store, state, tracker);
}

void cb_custom_preset_overwrite(SettingsStore& store, AppState& state, int index) {
  const Tuning current = tuning_from_ui(state);
  std::string name;
  {
    std::lock_guard guard(store.custom_presets_lock);
    if (!in_range(index, store.custom_presets.size())) return;
    CustomPreset& entry = store.custom_presets[static_cast<std::size_t>(index)];
    entry.tuning = current;
    name = entry.name;
  }
  state.set_preset_name(QString::fromStdString(name));
  reference_set(store, current);
  on_settings_changed(store, state);
}

void cb_preset_create(SettingsStore& store, AppState& state) {
  const Tuning current = tuning_from_ui(state);
  std::string name;
  {
    std::lock_guard guard(store.custom_presets_lock);
    name = custom_preset_new_name(store.custom_presets);
    store.custom_presets.push_back(CustomPreset{name, current});
  }
  state.set_preset_name(QString::fromStdString(name));
  reference_set(store, current);
  custom_presets_model_refresh(store, state);
  on_settings_changed(store, state);
}

void cb_custom_preset_remove(SettingsStore& store, AppState& state, int index) {
  std::string removed;
  {
    std::lock_guard guard(store.custom_presets_lock);
    if (!in_range(index, store.custom_presets.size())) return;
    auto at = store.custom_presets.begin() + index;
    removed = std::move(at->name);
    store.custom_presets.erase(at);
  }
  // The reference stays: the tuning in use did not change.
  if (state.preset_name() == QString::fromStdString(removed)) state.set_preset_name(QStringLiteral("User"));
  custom_presets_model_refresh(store, state);
  on_settings_changed(store, state);
}

void install_preset_handlers(AppState& state, const ShellContext& ctx) {
  const auto store = ctx.store;
  const auto tracker = ctx.tracker;
  state.set_factory_preset_select_handler(on_window(ctx.window, [store, tracker](AppState& s, int i) {
    cb_factory_preset_select(*store, s, tracker, i);
  }));
  state.set_custom_preset_select_handler(on_window(ctx.window, [store, tracker](AppState& s, int i) {
    cb_custom_preset_select(*store, s, tracker, i);
  }));
  state.set_preset_create_handler(on_window(ctx.window, [store](AppState& s) { cb_preset_create(*store, s); }));
  state.set_custom_preset_overwrite_handler(
      on_window(ctx.window, [store](AppState& s, int i) { cb_custom_preset_overwrite(*store, s, i); }));
  state.set_custom_preset_remove_handler(
      on_window(ctx.window, [store](AppState& s, int i) { cb_custom_preset_remove(*store, s, i); }));
}

}  // namespace talvor
