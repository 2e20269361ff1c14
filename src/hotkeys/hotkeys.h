#pragma once
// The seven system-wide shortcuts: kept registered with the desktop's
// shortcut facility in step with their texts, suspended while the user
// captures a new combination, and turned into window callbacks when pressed.
// Everything here runs on the UI thread, from the shell's 80 ms timer.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mapping/app_state_port.h"
#include "native/hotkey_facility.h"
#include "native/result.h"

namespace talvor {

struct HotkeySlot {
  std::string_view key;
  std::string_view default_text;
  std::uint8_t action_code;
};

// Slot order is the row order of the shortcut texts. The down slot carries
// code 5 and the up slot code 4.
inline constexpr std::array<HotkeySlot, 7> kHotkeySlots{{
    {"start", "Ctrl+Alt+Space", 0},
    {"recenter", "Ctrl+Alt+R", 1},
    {"rebase", "Ctrl+Alt+B", 2},
    {"glance", "Ctrl+Alt+G", 3},
    {"sens_down", "Ctrl+Alt+-", 5},
    {"sens_up", "Ctrl+Alt+=", 4},
    {"sens_reset", "Ctrl+Alt+0", 6},
}};

using HotkeyFacilityFactory = std::function<Result<std::unique_ptr<HotkeyFacility>>()>;
// Receives one whole line (ending in a line break) for the standard error stream.
using HotkeyLogSink = std::function<void(const std::string&)>;

struct HotkeyRegistry {
  std::mutex lock;
  std::unique_ptr<HotkeyFacility> manager;  // absent until created, or when creation failed
  std::vector<std::pair<std::uint32_t, std::uint8_t>> pairs;  // (identifier, action code)
  std::vector<HotkeyCombo> registered;

  // How the first tick creates the manager, and where messages go.
  HotkeyFacilityFactory factory = [] { return hotkey_facility_create_x11(); };
  HotkeyLogSink log = nullptr;  // nullptr: standard error
};

struct HotkeyTimerFlags {
  std::atomic<bool> capturing{false};  // a capture was running at the previous tick
  std::atomic<bool> started{false};    // the first tick has run
};

// Set by the shell whenever the user changed a shortcut text; the next tick
// registers everything again.
std::atomic<bool>& hotkeys_shortcuts_changed();

void hotkeys_timer_tick(const WindowHandle& window, HotkeyTimerFlags& flags, HotkeyRegistry& registry);

// The caller holds the registry's lock.
void hotkeys_register_all(HotkeyRegistry& registry, AppStatePort& app);

void hotkeys_dispatch(AppStatePort& app, std::uint8_t action_code);

}  // namespace talvor
