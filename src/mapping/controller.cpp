#include "mapping/controller.h"

#include <condition_variable>
#include <limits>
#include <system_error>
#include <variant>

namespace talvor {
namespace {

bool is_pressed(const std::optional<double>& value) {
  return value.has_value() && !(*value == 0.0);  // a NaN counts as pressed
}

bool learning_now(ControllerState& state) {
  std::lock_guard<std::mutex> guard(state.learning_lock);
  return !state.learning_id.empty();
}

}  // namespace

bool controller_assign_button(ControllerState& state, const std::string& learning_id, std::int32_t button,
                              const ControllerSinks& sinks) {
  {
    std::lock_guard<std::mutex> guard(state.learning_lock);
    if (state.learning_id != learning_id) return false;
    state.learning_id.clear();
  }
  {
    std::lock_guard<std::mutex> guard(state.mappings_lock);
    button_mappings_assign(state.mappings, learning_id, button);
  }
  if (sinks.mappings_changed) sinks.mappings_changed();
  return true;
}

void controller_worker_pass(ControllerState& state, ControllerWorkerLocal& local, SimAccess& sim,
                            const ControllerSinks& sinks) {
  if (!state.enabled.load()) {
    local.held.clear();
    return;
  }
  std::string learning;
  {
    std::lock_guard<std::mutex> guard(state.learning_lock);
    learning = state.learning_id;
  }

  if (!learning.empty()) {
    // The next eight buttons from the cursor, read together (one request per
    // pass), then looked at in order up to the first pressed one.
    std::vector<std::int32_t> buttons;
    for (std::int32_t i = 0, n = local.cursor; i < kLearnButtonsPerPass; ++i) {
      buttons.push_back(n);
      n = n >= kLearnLastButton ? 1 : n + 1;
    }
    const auto values = sim.read_joystick_buttons(buttons);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const std::int32_t n = buttons[i];
      local.cursor = n >= kLearnLastButton ? 1 : n + 1;
      if (i < values.size() && is_pressed(values[i])) {
        if (!controller_assign_button(state, learning, n, sinks)) {
          // Learning changed during the reads: the next pass looks at this
          // button first, for whatever is being learned then.
          local.cursor = n;
          return;
        }
        // The press that was learned is no press of the new action: it runs
        // only once the button is released and pressed again.
        local.held = {n};
        return;
      }
    }
    return;
  }

  std::vector<ButtonMapping> mappings;
  {
    std::lock_guard<std::mutex> guard(state.mappings_lock);
    mappings = state.mappings;
  }
  std::vector<std::int32_t> buttons;
  buttons.reserve(mappings.size());
  for (const ButtonMapping& m : mappings) buttons.push_back(m.button);
  const auto values = mappings.empty() ? std::vector<std::optional<double>>{} : sim.read_joystick_buttons(buttons);

  std::set<std::int32_t> held;
  for (std::size_t i = 0; i < mappings.size(); ++i) {
    if (i >= values.size() || !is_pressed(values[i])) continue;
    const ButtonMapping& m = mappings[i];
    held.insert(m.button);
    if (local.held.count(m.button) != 0) continue;  // still held from the last pass
    // Learning began during the reads: this press is the one to learn.
    if (learning_now(state)) return;
    const Action* action = actions_find(state.actions, m.command);
    if (action == nullptr) continue;
    if (const auto* app = std::get_if<AppTarget>(&action->target)) {
      if (sinks.run_action) sinks.run_action(app->kind, app->index);
    } else {
      const auto& command = std::get<SimCommand>(action->target);
      const Result<void> done = sim.run_command(command.path);
      if (!done && sinks.status) sinks.status(done.error());
    }
  }
  local.held = std::move(held);
}

void controller_button_worker(std::stop_token stop, std::shared_ptr<ControllerState> state,
                              std::shared_ptr<SimAccess> sim, ControllerSinks sinks,
                              std::chrono::milliseconds period) {
  ControllerWorkerLocal local;
  std::mutex sleep_lock;
  std::condition_variable_any sleeper;
  while (!stop.stop_requested()) {
    {
      std::unique_lock<std::mutex> lock(sleep_lock);
      sleeper.wait_for(lock, stop, period, [] { return false; });
    }
    if (stop.stop_requested()) break;
    controller_worker_pass(*state, local, *sim, sinks);
  }
}

Result<std::jthread> controller_worker_spawn(std::shared_ptr<ControllerState> state, std::shared_ptr<SimAccess> sim,
                                             ControllerSinks sinks, std::chrono::milliseconds period) {
  try {
    return std::jthread(controller_button_worker, std::move(state), std::move(sim), std::move(sinks), period);
  } catch (const std::system_error& e) {
    return make_error(std::string("failed to spawn thread: ") + e.what());
  }
}

ControllerSinks controller_sinks_posting(UiPost post, WindowHandle window,
                                         std::function<void()> mappings_changed_on_ui) {
  ControllerSinks sinks;
  sinks.run_action = [post, window](AppAction kind, std::uint64_t index) {
    post([window, kind, index] {
      if (auto app = window.lock()) ui_run_controller_action(*app, kind, index);
    });
  };
  sinks.status = [post, window](const std::string& text) {
    post([window, text] {
      if (auto app = window.lock()) app->set_controller_status_text(text);
    });
  };
  sinks.mappings_changed = [post, window, changed = std::move(mappings_changed_on_ui)] {
    post([window, changed] {
      if (window.lock() && changed) changed();
    });
  };
  return sinks;
}

void ui_run_controller_action(AppStatePort& app, AppAction kind, std::uint64_t index) {
  // Indices come from the fixed tables (0 to 7); anything else is not a seat or view.
  const auto as_index = [](std::uint64_t i) {
    return i <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ? static_cast<std::int32_t>(i)
                                                                                     : -1;
  };
  switch (kind) {
    case AppAction::ToggleTracking:
      if (!app.tracking_running() && !app.tracking_readying()) {
        app.start_pause_toggle();
      } else {
        app.tracking_stop();
      }
      break;
    case AppAction::TogglePause:
      if (app.tracking_running()) app.start_pause_toggle();
      break;
    case AppAction::Recenter: app.tracking_recenter(); break;
    case AppAction::Rebase: app.tracking_rebase(); break;
    case AppAction::ToggleGlance: app.glance_toggle(); break;
    case AppAction::InterventionUp: app.intervention_step(1); break;
    case AppAction::InterventionDown: app.intervention_step(-1); break;
    case AppAction::InterventionReset: app.intervention_reset(); break;
    case AppAction::Reconnect: app.xplane_reconnect(); break;
    case AppAction::SaveTempView: app.temp_view_save(); break;
    case AppAction::RestoreTempView: app.temp_view_restore(); break;
    case AppAction::SeatCamera: app.seat_view_recall(as_index(index)); break;
    case AppAction::SimViewCamera: app.sim_view_select(as_index(index)); break;
  }
}

}  // namespace talvor
