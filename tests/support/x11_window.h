#pragma once
// Finds a top-level window by its title on an X display and asks it to close
// the way a window manager does (WM_DELETE_WINDOW).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace talvor::test {

// The first window (searched depth-first from the root) whose title is
// `title`, waiting up to `timeout` for it to appear and be mapped.
std::optional<std::uint64_t> x11_find_window(const std::string& display, const std::string& title,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Sends the window a WM_PROTOCOLS client message with WM_DELETE_WINDOW.
bool x11_send_delete_window(const std::string& display, std::uint64_t window);

}  // namespace talvor::test
