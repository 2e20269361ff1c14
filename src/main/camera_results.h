#pragma once
// Camera listings, thumbnails and the refresh question, applied on the UI
// thread.
#include <QImage>
#include <cstddef>
#include <vector>

#include "main/shell_context.h"
#include "tracking/camera_lists.h"

namespace talvor {

class AppState;

// Shows a camera list: the names, no thumbnails yet (taken now unless tracking
// runs), and the picker when the chosen camera is missing or, at the first
// listing with no camera chosen, when there are two or more to choose from.
void camera_list_to_ui(const ShellContext& ctx, ShellWindow& window, std::vector<CameraEntry> list,
                       bool first_listing);

// The first listing of the process, or one asked for by the window.
void ui_post_camera_list(const ShellContext& ctx, ShellWindow& window,
                         std::vector<CameraEntry> list, bool first_listing);
// A periodic listing, made only while a camera is chosen: shown only when it
// lacks the chosen camera and the picker is not up.
void ui_post_camera_list_refresh(const ShellContext& ctx, ShellWindow& window,
                                 std::vector<CameraEntry> list);
// Answers whether no camera is chosen.
void ui_post_camera_refresh(ShellWindow& window, const CameraRefreshAnswer& answer);
// Puts a thumbnail at its row, padding the rows before it with empty images.
void ui_post_camera_preview(AppState& state, std::size_t row, QImage thumbnail);

// Sinks and the question for the list and refresh threads.
CameraListSink camera_list_sink(const ShellContext& ctx);
CameraListRefreshSink camera_list_refresh_sink(const ShellContext& ctx);
CameraRefreshAsk camera_refresh_ask(const ShellContext& ctx);

}  // namespace talvor
