#include "native/hotkey_facility.h"

namespace talvor {

Result<void> FakeHotkeyFacility::register_hotkey(const HotkeyCombo& combo) {
  ++register_calls_;
  if (taken_.count(combo.id()) != 0) {
    return make_error("held by another program");
  }
  if (!registered_.insert(combo.id()).second) {
    return make_error("already registered");
  }
  return {};
}

Result<void> FakeHotkeyFacility::unregister_hotkey(const HotkeyCombo& combo) {
  ++unregister_calls_;
  if (registered_.erase(combo.id()) == 0) {
    return make_error("not registered");
  }
  return {};
}

std::optional<HotkeyEvent> FakeHotkeyFacility::next_event() {
  if (events_.empty()) {
    return std::nullopt;
  }
  HotkeyEvent event = events_.front();
  events_.erase(events_.begin());
  return event;
}

void FakeHotkeyFacility::press(const HotkeyCombo& combo) {
  if (registered_.count(combo.id()) == 0) {
    return;
  }
  events_.push_back({combo.id(), true});
  events_.push_back({combo.id(), false});
}

}  // namespace talvor
