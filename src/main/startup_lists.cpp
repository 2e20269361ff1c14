#include "main/startup_lists.h"

#include <array>
#include <string_view>
#include <utility>

#include "hotkeys/hotkeys.h"

namespace talvor {

namespace {

// Identifiers of earlier versions and what they are called now.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kRenamedActions{{
    {"app.start", "tracker.toggle"},
    {"sim.pause", "sim.togglePause"},
    {"app.rebase", "tracker.rebase"},
    {"app.glance", "tracker.glance.toggle"},
    {"app.sens_up", "tracker.intervention.up"},
    {"app.recenter", "tracker.recenter"},
    {"app.sens_down", "tracker.intervention.down"},
    {"app.sens_reset", "tracker.intervention.reset"},
}};

}  // namespace

std::vector<HotkeyBinding> hotkey_bindings_resolve(const std::vector<HotkeyBinding>& saved) {
  std::vector<HotkeyBinding> bindings;
  bindings.reserve(kHotkeySlots.size());
  for (const HotkeySlot& slot : kHotkeySlots) {
    HotkeyBinding binding{std::string(slot.key), std::string(slot.default_text)};
    for (const HotkeyBinding& b : saved) {
      if (b.action == slot.key) {
        binding.combo = b.combo;
        break;
      }
    }
    bindings.push_back(std::move(binding));
  }
  return bindings;
}

std::vector<ButtonMapping> button_mappings_migrate(const std::vector<ButtonMapping>& saved,
                                                   const std::vector<Action>& table) {
  std::vector<ButtonMapping> mappings;
  for (const ButtonMapping& m : saved) {
    std::string_view id = m.command;
    for (const auto& [old_id, current] : kRenamedActions) {
      if (id == old_id) {
        id = current;
        break;
      }
    }
    if (actions_find(table, id) == nullptr) continue;
    button_mappings_assign(mappings, id, m.button);
  }
  return mappings;
}

}  // namespace talvor
