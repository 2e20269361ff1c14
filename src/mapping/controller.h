#pragma once
// The controller buttons: the simulator's joystick buttons run actions of the
// action table, and a button can be learned for an action.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "mapping/actions.h"
#include "mapping/app_state_port.h"
#include "mapping/sim_access.h"
#include "native/result.h"
#include "settings/saved.h"

namespace talvor {

// Shared between the UI thread and the worker; each lock guards one field and
// nobody holds two at once.
struct ControllerState {
  explicit ControllerState(std::vector<Action> table) : actions(std::move(table)) {}

  const std::vector<Action> actions;  // read-only
  std::mutex search_lock;
  std::string search_text;
  std::mutex mappings_lock;
  std::vector<ButtonMapping> mappings;
  std::mutex learning_lock;
  std::string learning_id;  // empty: not learning
  std::int32_t filter = kFilterAll;  // UI thread only
  std::atomic<bool> enabled{true};
};

// Where the worker's results go; each one hands its work to the UI thread.
struct ControllerSinks {
  std::function<void(AppAction, std::uint64_t)> run_action;
  std::function<void()> mappings_changed;
  std::function<void(const std::string&)> status;
};

// The worker's own state, kept on its thread.
struct ControllerWorkerLocal {
  std::int32_t cursor = 1;  // next button to look at while learning, 1 to 128; never reset
  std::set<std::int32_t> held;  // pressed at the previous normal pass
};

inline constexpr std::int32_t kLearnButtonsPerPass = 8;
inline constexpr std::int32_t kLearnLastButton = 128;

// One pass of the worker: disabled, learning or normal.
void controller_worker_pass(ControllerState& state, ControllerWorkerLocal& local, SimAccess& sim,
                            const ControllerSinks& sinks);

// Ends learning: clears the learning id, assigns the button, tells the UI.
// False, and nothing changed, when the learning id is no longer the one given
// (the UI cancelled or replaced it while the pass read the buttons).
bool controller_assign_button(ControllerState& state, const std::string& learning_id, std::int32_t button,
                              const ControllerSinks& sinks);

// The worker thread's body: a pass every `period` until stopped.
void controller_button_worker(std::stop_token stop, std::shared_ptr<ControllerState> state,
                              std::shared_ptr<SimAccess> sim, ControllerSinks sinks,
                              std::chrono::milliseconds period = std::chrono::milliseconds(50));

Result<std::jthread> controller_worker_spawn(std::shared_ptr<ControllerState> state, std::shared_ptr<SimAccess> sim,
                                             ControllerSinks sinks,
                                             std::chrono::milliseconds period = std::chrono::milliseconds(50));

// Sinks that post to the UI thread: actions fire the window's callbacks
// (ui_run_controller_action), failure texts become the Controller page's
// status line, and `mappings_changed_on_ui` runs there after an assignment.
ControllerSinks controller_sinks_posting(UiPost post, WindowHandle window, std::function<void()> mappings_changed_on_ui);

// Runs an application action on the UI thread by firing the window's callback.
void ui_run_controller_action(AppStatePort& app, AppAction kind, std::uint64_t index);

}  // namespace talvor
