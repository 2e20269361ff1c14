#pragma once
// The saved lists as the set-up brings them in: the seven shortcut slots and
// the controller mappings under the current action identifiers.
#include <vector>

#include "mapping/actions.h"
#include "settings/saved.h"

namespace talvor {

// Exactly one binding per shortcut slot, in slot order: the first saved
// binding of the slot, else the slot's default. Bindings of no slot are dropped.
std::vector<HotkeyBinding> hotkey_bindings_resolve(const std::vector<HotkeyBinding>& saved);

// The saved mappings with old action identifiers renamed and unknown ones
// dropped; a later mapping wins over an earlier one of the same action or button.
std::vector<ButtonMapping> button_mappings_migrate(const std::vector<ButtonMapping>& saved,
                                                   const std::vector<Action>& table);

}  // namespace talvor
