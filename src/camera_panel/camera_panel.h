#pragma once
// The camera panel: saved seat views per aircraft, the simulator's default
// and quick views, a temporary point of view, and the V-Ereduv panel command.
// Handlers run on the UI thread; reads and commands run on short-lived
// threads of their own.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mapping/app_state_port.h"
#include "mapping/sim_access.h"
#include "settings/saved_cameras.h"
#include "tracking/types.h"

namespace talvor {

// Queues one command for the tracker thread; false when the tracker is gone.
using TrackerSend = std::function<bool(TrackerCommand)>;
// Receives one whole line (ending in a line break) for the standard error stream.
using CameraLogSink = std::function<void(const std::string&)>;

struct CameraPanelOptions {
  std::chrono::milliseconds rebase_delay{400};  // after the "Default" view's command
  CameraLogSink log = nullptr;                   // nullptr: standard error
};

struct CameraPanelState {
  std::filesystem::path cameras_dir;
  std::shared_ptr<SimAccess> sim;
  TrackerSend tracker;
  WindowHandle window;
  UiPost post;
  CameraPanelOptions options;

  // The saved views and the aircraft they were loaded for (none before the
  // first load): a list is only ever written to its own aircraft's file.
  std::mutex views_lock;
  std::optional<std::string> views_aircraft;
  std::vector<SavedCamera> views;

  std::mutex temp_lock;
  std::optional<ViewPose> temp_view;

  // Jobs (threads) still running; lets a caller wait for them.
  std::mutex jobs_lock;
  std::condition_variable jobs_done;
  int jobs = 0;
};

inline constexpr const char* kXCameraPanelCommand = "SRS/V-Ereduv/Toggle_Control_Panel_on_or_off";

// Creates the state (the folder is made when a view is first saved) and
// installs the eleven handlers on the window.
std::shared_ptr<CameraPanelState> camera_panel_wire_callbacks(const WindowHandle& window,
                                                              std::shared_ptr<SimAccess> sim, TrackerSend tracker,
                                                              UiPost post, const std::filesystem::path& config_dir,
                                                              CameraPanelOptions options = {});

// The handlers, as installed.
void campanel_on_aircraft_loaded(const std::shared_ptr<CameraPanelState>& state);
void campanel_on_seat_select(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat);
void campanel_on_seat_restore(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat);
void campanel_on_seat_capture(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat);
void campanel_on_seat_forget(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat);
void campanel_on_sim_view_select(const std::shared_ptr<CameraPanelState>& state, std::int32_t view);
void campanel_on_quick_view_recall(const std::shared_ptr<CameraPanelState>& state, std::int32_t key);
void campanel_on_quick_view_store(const std::shared_ptr<CameraPanelState>& state, std::int32_t key);
void campanel_on_save_temp_view(const std::shared_ptr<CameraPanelState>& state);
void campanel_on_restore_temp_view(const std::shared_ptr<CameraPanelState>& state);
void campanel_on_xcamera_panel(const std::shared_ptr<CameraPanelState>& state);

// Captures the current view for a seat of `aircraft` (runs on its own thread).
void campanel_capture_seat_view(const std::shared_ptr<CameraPanelState>& state, const std::string& aircraft,
                                std::int32_t seat);
// Eight rows in seat order into the window's seat rows.
void campanel_seat_model_refresh(CameraPanelState& state, AppStatePort& app);

// The simulator's pilot's-head view, when all six datarefs were read.
std::optional<ViewPose> sim_read_pilots_head_view(SimAccess& sim);

// Waits until no job of the panel runs (or the time-out passed); true when idle.
bool camera_panel_wait_idle(CameraPanelState& state,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace talvor
