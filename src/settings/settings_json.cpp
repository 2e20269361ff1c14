#include "settings/settings_json.h"

#include <type_traits>

#include "settings/json_form.h"

namespace talvor {

Saved settings_defaults() { return Saved{}; }

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, Tuning>
void visit_fields(Self& t, F&& f) {
  f("smooth_transitions", t.smooth_transitions);
  f("transition_speed", t.transition_speed);
  f("angular_scale", t.angular_scale);
  f("position_scale", t.position_scale);
  f("glance_mode", t.glance_mode);
  f("sens_yaw", t.sens_yaw);
  f("sens_pitch", t.sens_pitch);
  f("sens_roll", t.sens_roll);
  f("smoothing", t.smoothing);
  f("gamma", t.gamma);
  f("max_yaw", t.max_yaw);
  f("max_pitch", t.max_pitch);
  f("max_roll", t.max_roll);
  f("pos_x", t.pos_x);
  f("pos_y", t.pos_y);
  f("pos_z", t.pos_z);
  f("pos_gamma", t.pos_gamma);
  f("dz_yaw", t.dz_yaw);
  f("dz_pitch", t.dz_pitch);
  f("dz_roll", t.dz_roll);
  f("dz_x", t.dz_x);
  f("dz_y", t.dz_y);
  f("dz_z", t.dz_z);
  f("eye_tracking", t.eye_tracking);
  f("eye_max_offset", t.eye_max_offset);
  f("eye_gain", t.eye_gain);
  f("eye_dwell", t.eye_dwell);
  f("auto_center", t.auto_center);
  f("ac_angle", t.ac_angle);
  f("ac_pos", t.ac_pos);
  f("ac_dwell", t.ac_dwell);
}
constexpr bool fields_required(const Tuning*) { return false; }
// Unlike the top-level keys, the float fields of the nested records take an
// integer through double precision.
constexpr JsonReader::IntegerToFloat integer_to_float(const Tuning*) {
  return JsonReader::IntegerToFloat::through_double;
}

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, CustomPreset>
void visit_fields(Self& p, F&& f) {
  f("name", p.name);
  f("tuning", p.tuning);
}
constexpr bool fields_required(const CustomPreset*) { return true; }

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, AircraftSensitivity>
void visit_fields(Self& a, F&& f) {
  f("aircraft", a.aircraft);
  f("tracking", a.tracking);
  f("glance", a.glance);
}
constexpr bool fields_required(const AircraftSensitivity*) { return false; }
constexpr JsonReader::IntegerToFloat integer_to_float(const AircraftSensitivity*) {
  return JsonReader::IntegerToFloat::through_double;
}

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, HotkeyBinding>
void visit_fields(Self& h, F&& f) {
  f("action", h.action);
  f("combo", h.combo);
}
constexpr bool fields_required(const HotkeyBinding*) { return false; }

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, ButtonMapping>
void visit_fields(Self& m, F&& f) {
  f("command", m.command);
  f("button", m.button);
}
constexpr bool fields_required(const ButtonMapping*) { return false; }

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, Saved>
void visit_fields(Self& s, F&& f) {
  f("custom_presets", s.custom_presets);
  f("xcamera_hint_shown", s.xcamera_hint_shown);
  f("send_crash_reports", s.send_crash_reports);
  f("dial_hint_shown", s.dial_hint_shown);
  f("camera_resolution", s.camera_resolution);
  f("smooth_transitions", s.smooth_transitions);
  f("transition_speed", s.transition_speed);
  f("angular_scale", s.angular_scale);
  f("position_scale", s.position_scale);
  f("glance_mode", s.glance_mode);
  f("sens_yaw", s.sens_yaw);
  f("sens_pitch", s.sens_pitch);
  f("sens_roll", s.sens_roll);
  f("smoothing", s.smoothing);
  f("gamma", s.gamma);
  f("max_yaw", s.max_yaw);
  f("max_pitch", s.max_pitch);
  f("max_roll", s.max_roll);
  f("pause_on_interaction", s.pause_on_interaction);
  f("pos_x", s.pos_x);
  f("pos_y", s.pos_y);
  f("pos_z", s.pos_z);
  f("pos_gamma", s.pos_gamma);
  f("dz_yaw", s.dz_yaw);
  f("dz_pitch", s.dz_pitch);
  f("dz_roll", s.dz_roll);
  f("dz_x", s.dz_x);
  f("dz_y", s.dz_y);
  f("dz_z", s.dz_z);
  f("eye_tracking", s.eye_tracking);
  f("eye_max_offset", s.eye_max_offset);
  f("eye_gain", s.eye_gain);
  f("eye_dwell", s.eye_dwell);
  f("auto_center", s.auto_center);
  f("ac_angle", s.ac_angle);
  f("ac_pos", s.ac_pos);
  f("ac_dwell", s.ac_dwell);
  f("auto_pause", s.auto_pause);
  f("auto_pause_delay", s.auto_pause_delay);
  f("glance_sensitivity", s.glance_sensitivity);
  f("intervention", s.intervention);
  f("sensitivities", s.sensitivities);
  f("hotkeys", s.hotkeys);
  f("controller_enabled", s.controller_enabled);
  f("controller_mappings", s.controller_mappings);
  f("camera_anim_speed", s.camera_anim_speed);
  f("adaptive_fps", s.adaptive_fps);
  f("fixed_fps", s.fixed_fps);
  f("target_fps", s.target_fps);
  f("direct_datarefs", s.direct_datarefs);
  f("custom_connection", s.custom_connection);
  f("output_mode", s.output_mode);
  f("fps_source", s.fps_source);
  f("camera_name", s.camera_name);
  f("preset_name", s.preset_name);
  f("xplane_host", s.xplane_host);
  f("xplane_port", s.xplane_port);
  f("connection_mode", s.connection_mode);
  f("xplane_udp_port", s.xplane_udp_port);
}
constexpr bool fields_required(const Saved*) { return false; }

void settings_to_json(const Saved& saved, std::string& out) { write_json_value(out, saved, 0); }

Result<Saved> settings_from_json(std::string_view text) {
  JsonReader reader(text);
  Saved saved;
  if (!read_json_value(reader, saved, 0) || !reader.expect_end()) {
    return make_error("settings: " + reader.error());
  }
  return saved;
}

}  // namespace talvor
