#include "main/trackir_callbacks.h"

#include <QString>

#include "main/handler_frame.h"
#include "output/trackir_provider.h"
#include "ui/app_state.h"

namespace talvor {

void cb_trackir_provider(AppState& state, RegistryStore& registry,
                         const std::filesystem::path& program_folder, bool do_register) {
  const Result<void> r = do_register ? trackir_provider_register(registry, program_folder)
                                     : trackir_provider_restore(registry);
  state.set_trackir_message(r ? QString() : QString::fromStdString(r.error()));
  state.set_trackir_registered(trackir_provider_is_registered(registry, program_folder));
}

void install_trackir_handlers(AppState& state, const ShellContext& ctx) {
  auto body = [&ctx](bool do_register) {
    return on_window(ctx.window,
                     [registry = ctx.registry, folder = ctx.program_folder, do_register](
                         AppState& s) { cb_trackir_provider(s, *registry, folder, do_register); });
  };
  state.set_trackir_register_handler(body(true));
  state.set_trackir_restore_handler(body(false));
}

}  // namespace talvor
