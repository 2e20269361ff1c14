#pragma once
// The Controller page and the views panels: learning a button, removing
// assignments, the command list's search and filter, and the lists built from
// the controller state. UI thread only.
#include "main/shell_context.h"

namespace talvor {

class AppState;

// Rebuilds the command rows, the learning id, whether any button is assigned
// and the 26 view-button badges ("B7", "" when none).
void controller_lists_refresh(AppState& state, ControllerState& controller);

// The controller handlers: controller_enabled_toggled, command_filter_selected,
// controller_learn, controller_learn_cancel, controller_unassign,
// controller_clear_all, command_search_edited, view_button_assign and
// view_button_clear. Each changes the controller state also without a window;
// only with one does it refresh the lists and, for assignments and the
// enabled switch, commit.
void install_controller_handlers(AppState& state, const ShellContext& ctx);

}  // namespace talvor
