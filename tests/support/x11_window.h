#pragma once
// Finds a top-level window by its title on an X display and asks it to close
// the way a window manager does (WM_DELETE_WINDOW); tells whether another
// client holds a key grab.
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

// X11 modifier masks, for x11_key_grabbed_elsewhere.
inline constexpr unsigned kX11Control = 1u << 2;  // ControlMask
inline constexpr unsigned kX11Alt = 1u << 3;      // Mod1Mask

// True when another client holds the passive grab of the key `keysym` (a name
// such as "space") with exactly `modifiers` on the root window: a grab of our
// own is refused. The probe takes and drops the grab in one batch of requests,
// so a client grabbing the key meanwhile finds it free.
bool x11_key_grabbed_elsewhere(const std::string& display, const std::string& keysym, unsigned modifiers);

}  // namespace talvor::test
