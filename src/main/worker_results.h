#pragma once
// What worker threads post back: each result travels to the UI thread as a
// closure that applies it to AppState, and is dropped when the window is gone.
#include <cstdint>
#include <functional>

#include "main/shell_context.h"
#include "tracking/types.h"
#include "xplane/link.h"
#include "xplane/probe.h"

namespace talvor {

void ui_post_tracker_status(AppState& state, const TrackerStatus& status);
void ui_post_sim_fps(AppState& state, std::int32_t fps);
// Fires seat_views_reload and then aircraft_changed when the status names an aircraft.
void ui_post_link_status(AppState& state, const LinkStatus& status);

// Sinks for worker threads: each value is posted and applied on the UI thread.
std::function<void(TrackerStatus)> tracker_status_sink(UiPost post, ShellHandle window);
std::function<void(std::int32_t)> sim_fps_sink(UiPost post, ShellHandle window);
LinkStatusSink link_status_sink(UiPost post, ShellHandle window);

// What runs on the UI thread after the controller worker assigned a learned
// button: the lists show it and the settings are saved with it.
std::function<void()> ui_post_mappings_changed(const ShellContext& ctx);

}  // namespace talvor
