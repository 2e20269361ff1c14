#include "main/ui_settings.h"

#include <QString>

#include <cstdint>
#include <string>

#include "main/settings_mirror.h"
#include "output/pose_output.h"
#include "tracking/tracker_config.h"
#include "ui/app_state.h"

namespace talvor {

namespace {

bool to_ui(bool v) { return v; }
int to_ui(std::int32_t v) { return v; }
float to_ui(float v) { return v; }
QString to_ui(const std::string& v) { return QString::fromStdString(v); }

template <class T>
T from_ui(const T& v) {
  return v;
}
std::string from_ui(const QString& v) { return v.toStdString(); }

}  // namespace

void settings_to_ui(const Saved& saved, AppState& state) {
#define TALVOR_MIRROR_TO_UI(key, type) state.set_##key(to_ui(saved.key));
  TALVOR_SETTINGS_MIRROR(TALVOR_MIRROR_TO_UI)
#undef TALVOR_MIRROR_TO_UI
}

Saved settings_from_ui(const AppState& state) {
  Saved saved;
#define TALVOR_MIRROR_FROM_UI(key, type) saved.key = from_ui(state.key());
  TALVOR_SETTINGS_MIRROR(TALVOR_MIRROR_FROM_UI)
#undef TALVOR_MIRROR_FROM_UI
  return saved;
}

Tuning tuning_from_ui(const AppState& state) {
  Tuning tuning;
#define TALVOR_TUNING_FROM_UI(key) tuning.key = state.key();
  TALVOR_TUNING_KEYS(TALVOR_TUNING_FROM_UI)
#undef TALVOR_TUNING_FROM_UI
  return tuning;
}

void tracker_config_send(const TrackerCommandSender& tracker, const AppState& state) {
  (void)send_tracker_command(tracker, TrackerCommand::configure(tracker_config_from_saved(settings_from_ui(state))));
}

void tracker_config_resend(const AppState& state, const TrackerCommandSender& tracker) {
  output_mode_mirror().store(static_cast<std::uint8_t>(static_cast<std::uint32_t>(state.output_mode()) & 0xFFu));
  tracker_config_send(tracker, state);
}

}  // namespace talvor
