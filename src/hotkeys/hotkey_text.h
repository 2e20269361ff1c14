#pragma once
// The text form of shortcuts ("Ctrl+Alt+R"): parsing a text into a key
// combination, and building a text from a key the user pressed.
#include <optional>
#include <string>
#include <string_view>

#include "native/hotkey_facility.h"

namespace talvor {

std::optional<HotkeyCombo> hotkey_parse(std::string_view text);

// `key_text` is one character (UTF-8); special keys arrive as the private
// code points U+F700 (ArrowUp) and following, see toolkit_key_text.
std::optional<std::string> hotkey_text_from_key(std::string_view key_text, bool ctrl, bool alt, bool shift,
                                                bool meta);

// The key text of a key code of the UI toolkit (its Qt::Key value), in the form
// hotkey_text_from_key expects; empty when the key has none. With Ctrl held the
// toolkit's own key text is a control character, so the shell goes by the code.
std::string toolkit_key_text(int toolkit_key);

}  // namespace talvor
