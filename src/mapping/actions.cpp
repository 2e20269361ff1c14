#include "mapping/actions.h"

#include <algorithm>

#include "mapping/unicode_text.h"

namespace talvor {
namespace {

Action app(std::string id, std::string label, std::string category, AppAction kind,
           std::uint64_t index = 0) {
  return Action{std::move(id), std::move(label), std::move(category), AppTarget{kind, index}};
}

Action sim(std::string id, std::string label, std::string category, std::string path) {
  return Action{std::move(id), std::move(label), std::move(category), SimCommand{std::move(path)}};
}

bool is_mapped(const std::vector<ButtonMapping>& mappings, std::string_view id) {
  return std::any_of(mappings.begin(), mappings.end(),
                     [&](const ButtonMapping& m) { return m.command == id; });
}

}  // namespace

std::vector<Action> actions_table_build() {
  std::vector<Action> table;
  table.reserve(48);
  table.push_back(sim("sim.togglePause", "Pause / Resume", "Simulator", "sim/operation/pause_toggle"));
  table.push_back(app("sim.reconnect", "Reconnect", "System", AppAction::Reconnect));
  table.push_back(app("camera.save.temp", "Save POV", "Simulator", AppAction::SaveTempView));
  table.push_back(app("camera.restore.temp", "Restore POV", "Simulator", AppAction::RestoreTempView));
  for (std::size_t i = 0; i < kSimViews.size(); ++i) {
    const SimView& v = kSimViews[i];
    table.push_back(app("camera.default." + std::string(v.slug), "Select " + std::string(v.label) + " Camera",
                        "Camera", AppAction::SimViewCamera, i));
  }
  for (int n = 0; n <= 9; ++n) {
    const std::string num = std::to_string(n);
    table.push_back(sim("camera.quickview." + num, "Quick View " + num, "Camera", "sim/view/quick_look_" + num));
    table.push_back(sim("camera.save.quickview." + num, "Save Quick View " + num, "Camera",
                        "sim/view/quick_look_" + num + "_mem"));
  }
  for (std::size_t i = 0; i < kSeats.size(); ++i) {
    const Seat& s = kSeats[i];
    table.push_back(app("camera.internal." + std::string(s.slug), "Select " + std::string(s.label) + " Camera",
                        "Camera", AppAction::SeatCamera, i));
  }
  table.push_back(app("tracker.recenter", "Recenter", "Head Tracking", AppAction::Recenter));
  table.push_back(app("tracker.rebase", "Rebase", "Head Tracking", AppAction::Rebase));
  table.push_back(app("tracker.glance.toggle", "Enable/Disable Glance Mode", "Head Tracking", AppAction::ToggleGlance));
  table.push_back(app("tracker.toggle", "Start/Stop Tracking", "Head Tracking", AppAction::ToggleTracking));
  table.push_back(app("tracker.pause.toggle", "Pause/Unpause Tracking", "Head Tracking", AppAction::TogglePause));
  table.push_back(app("tracker.intervention.down", "Intervention Down", "Head Tracking", AppAction::InterventionDown));
  table.push_back(app("tracker.intervention.up", "Intervention Up", "Head Tracking", AppAction::InterventionUp));
  table.push_back(app("tracker.intervention.reset", "Intervention Reset", "Head Tracking", AppAction::InterventionReset));
  return table;
}

std::vector<std::string> camera_view_action_ids() {
  std::vector<std::string> ids;
  ids.reserve(26);
  for (const Seat& s : kSeats) ids.push_back("camera.internal." + std::string(s.slug));
  for (const SimView& v : kSimViews) ids.push_back("camera.default." + std::string(v.slug));
  for (int n = 0; n <= 9; ++n) ids.push_back("camera.quickview." + std::to_string(n));
  return ids;
}

std::int32_t command_icon_for(std::string_view id) {
  if (id == "sim.togglePause") return kIconSimPause;
  if (id == "sim.reconnect") return kIconReconnect;
  if (id == "tracker.recenter") return kIconRecenter;
  if (id == "tracker.rebase") return kIconRebase;
  if (id == "tracker.glance.toggle") return kIconGlance;
  if (id == "tracker.toggle") return kIconTrackingToggle;
  if (id == "tracker.pause.toggle") return kIconPauseToggle;
  if (id.starts_with("tracker.")) return kIconTracker;
  return kIconNone;
}

bool actions_search_match(std::string_view query, const Action& action) {
  if (query.empty()) return true;
  if (unicode_lower(action.label).find(query) != std::string::npos) return true;
  return unicode_lower(action.category).find(query) != std::string::npos;
}

std::vector<const Action*> actions_filter(const std::vector<Action>& table, std::int32_t filter,
                                          const std::vector<ButtonMapping>& mappings,
                                          std::string_view query) {
  std::vector<const Action*> kept;
  for (const Action& action : table) {
    if (filter == kFilterAssigned && !is_mapped(mappings, action.id)) continue;
    if (filter == kFilterUnassigned && is_mapped(mappings, action.id)) continue;
    if (actions_search_match(query, action)) kept.push_back(&action);
  }
  return kept;
}

std::vector<CommandListRow> actions_model_rows(const std::vector<Action>& table,
                                               const std::vector<ButtonMapping>& mappings,
                                               std::int32_t filter, std::string_view search_text,
                                               std::string_view learning_id) {
  const std::string query = unicode_lower(unicode_trim(search_text));
  std::vector<const Action*> kept = actions_filter(table, filter, mappings, query);
  // std::string's ordering compares bytes as unsigned char: ordinal.
  std::stable_sort(kept.begin(), kept.end(), [](const Action* a, const Action* b) {
    if (a->category != b->category) return a->category < b->category;
    return a->label < b->label;
  });
  std::vector<CommandListRow> rows;
  rows.reserve(kept.size());
  for (const Action* action : kept) {
    CommandListRow row;
    row.id = action->id;
    row.label = action->label;
    row.category = action->category;
    row.icon = command_icon_for(action->id);
    for (const ButtonMapping& m : mappings) {
      if (m.command == action->id) {
        row.button_text = "Button " + std::to_string(m.button);
        break;
      }
    }
    row.learning = !learning_id.empty() && learning_id == action->id;
    row.first_in_category = rows.empty() ? !row.category.empty() : row.category != rows.back().category;
    rows.push_back(std::move(row));
  }
  return rows;
}

void button_mappings_assign(std::vector<ButtonMapping>& mappings, std::string_view action_id,
                            std::int32_t button) {
  std::erase_if(mappings, [&](const ButtonMapping& m) { return m.command == action_id || m.button == button; });
  mappings.push_back(ButtonMapping{std::string(action_id), button});
}

const Action* actions_find(const std::vector<Action>& table, std::string_view id) {
  for (const Action& action : table) {
    if (action.id == id) return &action;
  }
  return nullptr;
}

}  // namespace talvor
