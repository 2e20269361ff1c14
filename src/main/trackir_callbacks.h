#pragma once
// Registering this program as the TrackIR provider, and putting the previous
// provider back. UI thread only.
#include "main/shell_context.h"

namespace talvor {

class AppState;

// Registers (`do_register`) or restores, shows the outcome's message ("" on
// success) and what the registry says now.
void cb_trackir_provider(AppState& state, RegistryStore& registry,
                         const std::filesystem::path& program_folder, bool do_register);

// trackir_register and trackir_restore.
void install_trackir_handlers(AppState& state, const ShellContext& ctx);

}  // namespace talvor
