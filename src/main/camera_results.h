#pragma once
// Camera listings and the refresh question, applied on the UI thread.
#include <vector>

#include "main/shell_context.h"
#include "tracking/camera_lists.h"

namespace talvor {

// The first listing of the process, or one asked for by the window.
void ui_post_camera_list(const ShellContext& ctx, ShellWindow& window, std::vector<CameraEntry> list,
                         bool first_listing);
// A periodic listing, made only while a camera is chosen.
void ui_post_camera_list_refresh(const ShellContext& ctx, ShellWindow& window, std::vector<CameraEntry> list);
// Answers whether no camera is chosen.
void ui_post_camera_refresh(ShellWindow& window, const CameraRefreshAnswer& answer);

// Sinks and the question for the list and refresh threads.
CameraListSink camera_list_sink(const ShellContext& ctx);
CameraListRefreshSink camera_list_refresh_sink(const ShellContext& ctx);
CameraRefreshAsk camera_refresh_ask(const ShellContext& ctx);

}  // namespace talvor
