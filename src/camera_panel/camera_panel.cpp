#include "camera_panel/camera_panel.h"

#include <algorithm>
#include <iostream>
#include <system_error>
#include <thread>

#include "camera_panel/saved_views.h"
#include "mapping/actions.h"

namespace talvor {
namespace {

constexpr const char* kNoViewLine = "[camera] could not read the current view from the sim\n";

void log_line(const CameraPanelState& state, const std::string& line) {
  if (state.options.log) {
    state.options.log(line);
  } else {
    std::cerr << line << std::flush;
  }
}

bool valid_index(std::int32_t i) { return i >= 0 && i < 8; }

// Runs `job` on a thread of its own that nobody joins.
template <class F>
void spawn_job(const std::shared_ptr<CameraPanelState>& state, F job) {
  {
    std::lock_guard<std::mutex> guard(state->jobs_lock);
    ++state->jobs;
  }
  const auto finished = [state] {
    std::lock_guard<std::mutex> guard(state->jobs_lock);
    --state->jobs;
    state->jobs_done.notify_all();
  };
  try {
    std::thread([job = std::move(job), finished]() mutable {
      job();
      finished();
    }).detach();
  } catch (const std::system_error&) {
    log_line(*state, "[camera] failed to spawn thread\n");
    finished();
  }
}

std::optional<SavedCamera> first_view_of(CameraPanelState& state, std::string_view slug) {
  std::lock_guard<std::mutex> guard(state.views_lock);
  for (const SavedCamera& v : state.views) {
    if (v.identifier == slug) return v;
  }
  return std::nullopt;
}

ViewPose pose_of(const SavedCamera& v) {
  return ViewPose{v.pov.attitude.heading, v.pov.attitude.pitch, v.pov.attitude.roll,
                  v.pov.coord.x, v.pov.coord.y, v.pov.coord.z};
}

float glide_seconds(const CameraPanelState& state) {
  const auto app = state.window.lock();
  return app ? app->camera_anim_speed() : 0.6f;
}

void glide_to(CameraPanelState& state, const ViewPose& pose) {
  (void)state.tracker(TrackerCommand::move_view(pose, static_cast<double>(glide_seconds(state))));
}

// Applies `change` to the views of `aircraft` and saves them to that
// aircraft's file. The list in memory is changed only when it is that
// aircraft's; otherwise (the aircraft changed meanwhile) the file is read,
// changed and written on its own.
template <class F>
void change_views_of(CameraPanelState& state, const std::string& aircraft, F change) {
  std::lock_guard<std::mutex> guard(state.views_lock);
  if (state.views_aircraft == aircraft) {
    change(state.views);
    (void)saved_views_save(state.cameras_dir, aircraft, state.views);
  } else {
    std::vector<SavedCamera> views = saved_views_load(state.cameras_dir, aircraft);
    change(views);
    (void)saved_views_save(state.cameras_dir, aircraft, views);
  }
}

void run_command_job(const std::shared_ptr<CameraPanelState>& state, std::string command) {
  spawn_job(state, [state, command = std::move(command)] {
    const Result<void> done = state->sim->run_command(command);
    if (!done) log_line(*state, "[camera] " + command + ": " + done.error() + "\n");
  });
}

void spawn_capture(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat) {
  const auto app = state->window.lock();
  std::string aircraft = app ? app->aircraft_name() : std::string();
  spawn_job(state, [state, aircraft = std::move(aircraft), seat] { campanel_capture_seat_view(state, aircraft, seat); });
}

}  // namespace

std::optional<ViewPose> sim_read_pilots_head_view(SimAccess& sim) {
  static constexpr const char* kSuffixes[] = {"psi", "the", "phi", "x", "y", "z"};
  float values[6] = {};
  for (int i = 0; i < 6; ++i) {
    const auto v = sim.read_dataref_value(std::string("sim/graphics/view/pilots_head_") + kSuffixes[i]);
    if (!v) return std::nullopt;
    values[i] = static_cast<float>(*v);
  }
  return ViewPose{values[0], values[1], values[2], values[3], values[4], values[5]};
}

void campanel_seat_model_refresh(CameraPanelState& state, AppStatePort& app) {
  std::vector<SeatRow> rows;
  {
    std::lock_guard<std::mutex> guard(state.views_lock);
    for (const Seat& seat : kSeats) {
      const bool saved = std::any_of(state.views.begin(), state.views.end(),
                                     [&](const SavedCamera& v) { return v.identifier == seat.slug; });
      rows.push_back(SeatRow{std::string(seat.label), saved});
    }
  }
  app.set_seat_rows(rows);
}

void campanel_capture_seat_view(const std::shared_ptr<CameraPanelState>& state, const std::string& aircraft,
                                std::int32_t seat) {
  if (!valid_index(seat)) return;
  const auto pose = sim_read_pilots_head_view(*state->sim);
  if (!pose) {
    log_line(*state, kNoViewLine);
    return;
  }
  const Seat& s = kSeats[static_cast<std::size_t>(seat)];
  SavedCamera view;
  view.identifier = std::string(s.slug);
  view.name = std::string(s.label);
  view.pov.attitude = Attitude{pose->roll, pose->heading, pose->pitch};
  view.pov.coord = Coord{pose->x, pose->y, pose->z};
  change_views_of(*state, aircraft, [&](std::vector<SavedCamera>& views) {
    std::erase_if(views, [&](const SavedCamera& v) { return v.identifier == s.slug; });
    views.push_back(view);
  });
  if (state->post) {
    state->post([weak = std::weak_ptr<CameraPanelState>(state), window = state->window] {
      const auto app = window.lock();
      const auto st = weak.lock();
      if (app && st) campanel_seat_model_refresh(*st, *app);
    });
  }
}

void campanel_on_aircraft_loaded(const std::shared_ptr<CameraPanelState>& state) {
  const auto app = state->window.lock();
  if (!app) return;
  const std::string aircraft = app->aircraft_name();
  {
    // Read under the lock: a capture writing between the read and the swap
    // would otherwise be undone in memory and dropped by the next write.
    std::lock_guard<std::mutex> guard(state->views_lock);
    state->views = saved_views_load(state->cameras_dir, aircraft);
    state->views_aircraft = aircraft;
  }
  campanel_seat_model_refresh(*state, *app);
}

void campanel_on_seat_select(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat) {
  if (!valid_index(seat)) return;
  if (const auto view = first_view_of(*state, kSeats[static_cast<std::size_t>(seat)].slug)) {
    glide_to(*state, pose_of(*view));
  } else {
    spawn_capture(state, seat);
  }
}

void campanel_on_seat_restore(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat) {
  if (!valid_index(seat)) return;
  if (const auto view = first_view_of(*state, kSeats[static_cast<std::size_t>(seat)].slug)) {
    glide_to(*state, pose_of(*view));
  }
}

void campanel_on_seat_capture(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat) {
  if (!valid_index(seat)) return;
  spawn_capture(state, seat);
}

void campanel_on_seat_forget(const std::shared_ptr<CameraPanelState>& state, std::int32_t seat) {
  if (!valid_index(seat)) return;
  const auto app = state->window.lock();
  const std::string aircraft = app ? app->aircraft_name() : std::string();
  const std::string_view slug = kSeats[static_cast<std::size_t>(seat)].slug;
  change_views_of(*state, aircraft, [&](std::vector<SavedCamera>& views) {
    std::erase_if(views, [&](const SavedCamera& v) { return v.identifier == slug; });
  });
  if (app) campanel_seat_model_refresh(*state, *app);
}

void campanel_on_sim_view_select(const std::shared_ptr<CameraPanelState>& state, std::int32_t view) {
  if (!valid_index(view)) return;
  const auto app = state->window.lock();
  const bool tracking = app ? app->tracking_running() : false;
  const bool rebase = view == 0 && tracking;
  std::string command(kSimViews[static_cast<std::size_t>(view)].command);
  spawn_job(state, [state, command = std::move(command), rebase] {
    const Result<void> done = state->sim->run_command(command);
    if (!done) log_line(*state, "[camera] " + command + ": " + done.error() + "\n");
    if (rebase) {
      // Let the simulator settle on its default view before it becomes the base.
      std::this_thread::sleep_for(state->options.rebase_delay);
      (void)state->tracker(TrackerCommand::rebase());
    }
  });
}

void campanel_on_quick_view_recall(const std::shared_ptr<CameraPanelState>& state, std::int32_t key) {
  run_command_job(state, "sim/view/quick_look_" + std::to_string(key));
}

void campanel_on_quick_view_store(const std::shared_ptr<CameraPanelState>& state, std::int32_t key) {
  run_command_job(state, "sim/view/quick_look_" + std::to_string(key) + "_mem");
}

void campanel_on_save_temp_view(const std::shared_ptr<CameraPanelState>& state) {
  spawn_job(state, [state] {
    const auto pose = sim_read_pilots_head_view(*state->sim);
    if (!pose) {
      log_line(*state, kNoViewLine);
      return;
    }
    std::lock_guard<std::mutex> guard(state->temp_lock);
    state->temp_view = *pose;
  });
}

void campanel_on_restore_temp_view(const std::shared_ptr<CameraPanelState>& state) {
  std::optional<ViewPose> pose;
  {
    std::lock_guard<std::mutex> guard(state->temp_lock);
    pose = state->temp_view;
  }
  if (pose) glide_to(*state, *pose);
}

void campanel_on_xcamera_panel(const std::shared_ptr<CameraPanelState>& state) {
  run_command_job(state, kXCameraPanelCommand);
}

std::shared_ptr<CameraPanelState> camera_panel_wire_callbacks(const WindowHandle& window,
                                                              std::shared_ptr<SimAccess> sim, TrackerSend tracker,
                                                              UiPost post, const std::filesystem::path& config_dir,
                                                              CameraPanelOptions options) {
  auto state = std::make_shared<CameraPanelState>();
  state->cameras_dir = config_dir / "cameras";
  state->sim = std::move(sim);
  state->tracker = tracker ? std::move(tracker) : TrackerSend([](TrackerCommand) { return false; });
  state->window = window;
  state->post = std::move(post);
  state->options = std::move(options);

  // The window keeps the handlers and so the state; the state holds the
  // window only weakly.
  const auto bind0 = [state](void (*handler)(const std::shared_ptr<CameraPanelState>&)) {
    return std::function<void()>([state, handler] { handler(state); });
  };
  const auto bind1 = [state](void (*handler)(const std::shared_ptr<CameraPanelState>&, std::int32_t)) {
    return std::function<void(std::int32_t)>([state, handler](std::int32_t i) { handler(state, i); });
  };
  CameraPanelHandlers handlers;
  handlers.seat_views_reload = bind0(campanel_on_aircraft_loaded);
  handlers.seat_view_select = bind1(campanel_on_seat_select);
  handlers.seat_view_recall = bind1(campanel_on_seat_restore);
  handlers.seat_view_capture = bind1(campanel_on_seat_capture);
  handlers.seat_view_forget = bind1(campanel_on_seat_forget);
  handlers.sim_view_select = bind1(campanel_on_sim_view_select);
  handlers.quick_view_recall = bind1(campanel_on_quick_view_recall);
  handlers.quick_view_store = bind1(campanel_on_quick_view_store);
  handlers.temp_view_save = bind0(campanel_on_save_temp_view);
  handlers.temp_view_restore = bind0(campanel_on_restore_temp_view);
  handlers.xcamera_control_panel_toggle = bind0(campanel_on_xcamera_panel);
  if (auto app = window.lock()) app->install_camera_panel_handlers(std::move(handlers));
  return state;
}

bool camera_panel_wait_idle(CameraPanelState& state, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(state.jobs_lock);
  return state.jobs_done.wait_for(lock, timeout, [&] { return state.jobs == 0; });
}

}  // namespace talvor
