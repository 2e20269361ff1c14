#include "main/shortcut_callbacks.h"

#include <QList>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hotkeys/hotkey_text.h"
#include "hotkeys/hotkeys.h"
#include "main/handler_frame.h"
#include "main/settings_commit.h"
#include "ui/app_state.h"

namespace talvor {

void shortcut_rows_refresh(SettingsStore& store, AppState& state) {
  QList<QString> texts;
  for (const std::string& t : store.hotkey_texts()) texts.push_back(QString::fromStdString(t));
  state.set_shortcut_texts(std::move(texts));
}

void cb_shortcut_key_pressed(SettingsStore& store, AppState& state, const QString& key_text,
                             bool ctrl, bool alt, bool shift, bool meta) {
  const int slot = state.shortcut_capture_slot();
  if (slot < 0) return;
  std::vector<HotkeyBinding> bindings;
  {
    std::lock_guard lk(store.hotkeys_lock);
    bindings = store.hotkeys;
  }
  if (static_cast<std::size_t>(slot) >= bindings.size()) {
    state.set_shortcut_capture_slot(-1);
    return;
  }
  std::string combo;
  const bool one_char = key_text.size() == 1;
  if (one_char && (key_text[0] == QChar(0x08) || key_text[0] == QChar(0x7F))) {
    combo.clear();
  } else if (one_char && key_text[0] == QChar(0x1B)) {
    state.set_shortcut_capture_slot(-1);
    return;
  } else {
    std::optional<std::string> text =
        hotkey_text_from_key(key_text.toStdString(), ctrl, alt, shift, meta);
    if (!text) return;
    combo = std::move(*text);
  }

  // A combination belongs to one slot only.
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    if (i == static_cast<std::size_t>(slot)) {
      bindings[i].combo = combo;
    } else if (!combo.empty() && bindings[i].combo == combo) {
      bindings[i].combo.clear();
    }
  }
  {
    std::lock_guard lk(store.hotkeys_lock);
    store.hotkeys = std::move(bindings);
  }
  shortcut_rows_refresh(store, state);
  state.set_shortcut_capture_slot(-1);
  on_settings_changed(store, state);
  hotkeys_shortcuts_changed().store(true, std::memory_order_release);
}

void install_shortcut_handlers(AppState& state, const ShellContext& ctx) {
  state.set_shortcut_capture_start_handler(
      on_window(ctx.window, [](AppState& s, int slot) { s.set_shortcut_capture_slot(slot); }));
  state.set_shortcut_key_pressed_handler(
      on_window(ctx.window, [store = ctx.store](AppState& s, const QString& key, bool ctrl,
                                                bool alt, bool shift, bool meta) {
        cb_shortcut_key_pressed(*store, s, key, ctrl, alt, shift, meta);
      }));
}

}  // namespace talvor
