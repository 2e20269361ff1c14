// Shortcut texts come from settings.json, which users edit by hand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hotkeys/hotkey_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto combo = talvor::hotkey_parse(text)) {
    // Every accepted combination has a key the facility knows.
    const auto key = static_cast<unsigned>(combo->key);
    if (key < static_cast<unsigned>(talvor::HotkeyKey::Tab) || key > static_cast<unsigned>(talvor::HotkeyKey::F24)) {
      std::abort();
    }
  }
  return 0;
}
