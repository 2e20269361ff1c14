#include "main/settings_store.h"

namespace talvor {

std::vector<std::string> SettingsStore::hotkey_texts() {
  std::lock_guard guard(hotkeys_lock);
  std::vector<std::string> texts;
  texts.reserve(hotkeys.size());
  for (const HotkeyBinding& b : hotkeys) texts.push_back(b.combo);
  return texts;
}

}  // namespace talvor
