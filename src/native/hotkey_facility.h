#pragma once
// System-wide shortcut facility: registers key combinations with the desktop
// so that they reach us whichever window has the keyboard focus.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "native/result.h"

namespace talvor {

// Modifier bits of a combination.
enum HotkeyModifier : std::uint32_t {
  kHotkeyAlt = 1u << 0,
  kHotkeyControl = 1u << 1,
  kHotkeyShift = 1u << 2,
  kHotkeySuper = 1u << 3,
};

// The keys a shortcut can use.
enum class HotkeyKey : std::uint16_t {
  Tab = 1, End, Home, Space, Enter, Delete, Insert, PageUp, PageDown,
  ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Backspace,
  Apostrophe, Comma, Minus, Period, Slash,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Semicolon, Equal,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  BracketLeft, Backslash, BracketRight, Backquote,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
};

struct HotkeyCombo {
  std::uint32_t modifiers = 0;  // HotkeyModifier bits
  HotkeyKey key = HotkeyKey::Space;

  // Equal combinations give equal identifiers; events carry this identifier.
  std::uint32_t id() const {
    return (modifiers & 0xFu) << 16 | static_cast<std::uint32_t>(key);
  }
  bool operator==(const HotkeyCombo&) const = default;
};

struct HotkeyEvent {
  std::uint32_t id = 0;
  bool pressed = false;  // false: released
};

class HotkeyFacility {
 public:
  virtual ~HotkeyFacility() = default;
  // Fails when the combination cannot be had, e.g. another program holds it.
  virtual Result<void> register_hotkey(const HotkeyCombo& combo) = 0;
  virtual Result<void> unregister_hotkey(const HotkeyCombo& combo) = 0;
  // The next queued event, without waiting; nothing when the queue is empty.
  virtual std::optional<HotkeyEvent> next_event() = 0;
};

// X11: key grabs on the root window of the display named (nullptr: $DISPLAY).
Result<std::unique_ptr<HotkeyFacility>> hotkey_facility_create_x11(const char* display_name = nullptr);

// In-memory double: records registrations; tests mark combinations taken and
// queue events.
class FakeHotkeyFacility : public HotkeyFacility {
 public:
  Result<void> register_hotkey(const HotkeyCombo& combo) override;
  Result<void> unregister_hotkey(const HotkeyCombo& combo) override;
  std::optional<HotkeyEvent> next_event() override;

  void take(const HotkeyCombo& combo) { taken_.insert(combo.id()); }
  void queue(HotkeyEvent event) { events_.push_back(event); }
  // Presses then releases a registered combination; does nothing otherwise,
  // as a real desktop sends nothing for a combination nobody grabbed.
  void press(const HotkeyCombo& combo);

  const std::set<std::uint32_t>& registered() const { return registered_; }
  int register_calls() const { return register_calls_; }
  int unregister_calls() const { return unregister_calls_; }

 private:
  std::set<std::uint32_t> registered_;
  std::set<std::uint32_t> taken_;
  std::vector<HotkeyEvent> events_;
  int register_calls_ = 0;
  int unregister_calls_ = 0;
};

}  // namespace talvor
