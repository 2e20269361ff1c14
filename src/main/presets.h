#pragma once
// Presets: the five built-in tunings and the user's own, selected, created,
// overwritten and removed from the presets panel and the application menu.
// The tuning of the preset last chosen is the reference against which an edit
// makes the preset "User". UI thread only.
#include <array>
#include <string>
#include <vector>

#include "main/shell_context.h"
#include "settings/saved.h"

namespace talvor {

class AppState;

// A built-in preset: its name and the 13 values it sets. `dead_zone` goes to
// all three rotation dead zones; every other tuning value is left alone.
struct FactoryPreset {
  const char* name;
  float sens_yaw;
  float sens_pitch;
  float pos_x;
  float pos_y;
  float pos_z;
  float smoothing;
  float gamma;
  float dead_zone;
  float max_yaw;
  float max_pitch;
  float transition_speed;
  float angular_scale;
  float position_scale;
};

// In the order of the menus; "Default" holds the settings' defaults.
inline constexpr std::array<FactoryPreset, 5> kFactoryPresets{{
    {"Default", 80.0f, 60.0f, 0.45f, 0.35f, 0.55f, 1.2f, 1.0f, 2.0f, 45.0f, 45.0f, 0.25f, 6.0f, 12.0f},
    {"Snappy", 65.0f, 65.0f, 0.6f, 0.6f, 0.6f, 0.75f, 0.75f, 1.5f, 45.0f, 45.0f, 0.18f, 12.0f, 15.0f},
    {"Chill", 30.0f, 30.0f, 0.3f, 0.3f, 0.3f, 1.25f, 1.0f, 2.3f, 45.0f, 45.0f, 0.4f, 6.0f, 8.0f},
    {"GA", 65.0f, 80.0f, 0.45f, 0.35f, 0.55f, 1.25f, 1.0f, 2.3f, 75.0f, 60.0f, 0.3f, 6.0f, 12.0f},
    {"Airliner", 75.0f, 90.0f, 0.45f, 0.35f, 0.6f, 1.25f, 1.0f, 2.3f, 90.0f, 120.0f, 0.35f, 8.0f, 15.0f},
}};

// Sets preset_name, then the preset's values.
void factory_preset_apply(AppState& state, const FactoryPreset& preset);

// "Custom N" with the smallest N no preset of the list is named.
std::string custom_preset_new_name(const std::vector<CustomPreset>& presets);

// Rebuilds the window's list of custom presets from the store.
void custom_presets_model_refresh(SettingsStore& store, AppState& state);

// Handler bodies; an index outside the table or the list changes nothing.
void cb_factory_preset_select(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker,
                              int index);
void cb_custom_preset_select(SettingsStore& store, AppState& state, const TrackerCommandSender& tracker,
                             int index);
void cb_custom_preset_overwrite(SettingsStore& store, AppState& state, int index);
void cb_preset_create(SettingsStore& store, AppState& state);
void cb_custom_preset_remove(SettingsStore& store, AppState& state, int index);

// Installs factory_preset_select, custom_preset_select, preset_create,
// custom_preset_overwrite and custom_preset_remove.
void install_preset_handlers(AppState& state, const ShellContext& ctx);

}  // namespace talvor
