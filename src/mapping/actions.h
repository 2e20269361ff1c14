#pragma once
// The action table: every command a simulator joystick button can run, the
// two fixed tables of the camera panels (default views and cockpit seats),
// and the Controller page's command list built from them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/saved.h"

namespace talvor {

enum class AppAction : std::uint64_t {
  ToggleTracking = 0,
  TogglePause = 1,
  Recenter = 2,
  Rebase = 3,
  ToggleGlance = 4,
  InterventionUp = 5,
  InterventionDown = 6,
  InterventionReset = 7,
  Reconnect = 8,
  SaveTempView = 9,
  RestoreTempView = 10,
  SeatCamera = 11,
  SimViewCamera = 12,
};

// An X-Plane command path, activated in the simulator.
struct SimCommand {
  std::string path;
  bool operator==(const SimCommand&) const = default;
};

// An action the program carries out itself; `index` matters for SeatCamera
// and SimViewCamera only.
struct AppTarget {
  AppAction kind = AppAction::ToggleTracking;
  std::uint64_t index = 0;
  bool operator==(const AppTarget&) const = default;
};

using ActionTarget = std::variant<SimCommand, AppTarget>;

struct Action {
  std::string id;
  std::string label;
  std::string category;
  ActionTarget target;
};

struct SimView {
  std::string_view slug;
  std::string_view label;
  std::string_view command;
};

struct Seat {
  std::string_view slug;
  std::string_view label;
};

inline constexpr std::array<SimView, 8> kSimViews{{
    {"default", "Default", "sim/view/default_view"},
    {"free", "Free", "sim/view/free_camera"},
    {"circle", "Circle", "sim/view/circle"},
    {"ride-along", "Ride Along", "sim/view/ridealong"},
    {"runway", "Runway", "sim/view/runway"},
    {"tower", "Tower", "sim/view/tower"},
    {"linear-spot", "Linear Spot", "sim/view/linear_spot"},
    {"still-spot", "Still Spot", "sim/view/still_spot"},
}};

inline constexpr std::array<Seat, 8> kSeats{{
    {"pilot", "Pilot"},
    {"co-pilot", "Co-Pilot"},
    {"user-1", "User 1"},
    {"user-2", "User 2"},
    {"passenger-1", "Seat 1"},
    {"passenger-2", "Seat 2"},
    {"passenger-3", "Seat 3"},
    {"passenger-4", "Seat 4"},
}};

// Which icon a command-list row shows.
enum CommandIcon : std::int32_t {
  kIconNone = 0,
  kIconSimPause = 1,
  kIconReconnect = 2,
  kIconRecenter = 3,
  kIconRebase = 4,
  kIconGlance = 5,
  kIconTrackingToggle = 6,
  kIconPauseToggle = 7,
  kIconTracker = 8,
};

// The command list's tab: 0 All, 1 Assigned, 2 Unassigned; any other value is All.
enum CommandFilter : std::int32_t {
  kFilterAll = 0,
  kFilterAssigned = 1,
  kFilterUnassigned = 2,
};

struct CommandListRow {
  std::string id;
  std::string label;
  std::string category;
  std::string button_text;  // "Button N", empty when none is assigned
  std::int32_t icon = kIconNone;
  bool learning = false;
  bool first_in_category = false;
  bool operator==(const CommandListRow&) const = default;
};

std::vector<Action> actions_table_build();

// The ids of the custom-camera tiles, the default-camera tiles and the
// quick-view keys, in that order (26).
std::vector<std::string> camera_view_action_ids();

std::int32_t command_icon_for(std::string_view id);

// `query` is already trimmed and lower-cased.
bool actions_search_match(std::string_view query, const Action& action);

std::vector<const Action*> actions_filter(const std::vector<Action>& table, std::int32_t filter,
                                          const std::vector<ButtonMapping>& mappings,
                                          std::string_view query);

std::vector<CommandListRow> actions_model_rows(const std::vector<Action>& table,
                                               const std::vector<ButtonMapping>& mappings,
                                               std::int32_t filter, std::string_view search_text,
                                               std::string_view learning_id);

// A button runs at most one action and an action has at most one button: drops
// every mapping of the action or of the button, then appends the new one.
void button_mappings_assign(std::vector<ButtonMapping>& mappings, std::string_view action_id,
                            std::int32_t button);

// The first action with this id, or nullptr.
const Action* actions_find(const std::vector<Action>& table, std::string_view id);

}  // namespace talvor
