#pragma once
// The simulator link's reconnection and the opening of web links.
#include <QString>

#include "main/link_config.h"
#include "main/shell_context.h"

namespace talvor {

class AppState;

// The address and connection settings as the window holds them.
LinkSettings link_settings_from_ui(const AppState& state);

// Only a secure web address is opened: at least 8 characters beginning
// "https://".
bool open_link_allowed(const QString& text);

// xplane_reconnect (writes the window's address and mode into the link when
// there is a window, and wakes the link thread in any case) and open_link.
void install_link_handlers(AppState& state, const ShellContext& ctx);

}  // namespace talvor
