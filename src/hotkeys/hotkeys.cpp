#include "hotkeys/hotkeys.h"

#include <iostream>

#include "hotkeys/hotkey_text.h"
#include "mapping/unicode_text.h"

namespace talvor {
namespace {

void log_line(const HotkeyRegistry& registry, const std::string& line) {
  if (registry.log) {
    registry.log(line);
  } else {
    std::cerr << line << std::flush;
  }
}

void unregister_everything(HotkeyRegistry& registry) {
  for (const HotkeyCombo& combo : registry.registered) {
    (void)registry.manager->unregister_hotkey(combo);  // a failure changes nothing we could act on
  }
  registry.registered.clear();
  registry.pairs.clear();
}

}  // namespace

std::atomic<bool>& hotkeys_shortcuts_changed() {
  static std::atomic<bool> changed{false};
  return changed;
}

void hotkeys_register_all(HotkeyRegistry& registry, AppStatePort& app) {
  if (!registry.manager) return;
  unregister_everything(registry);
  const std::vector<std::string> texts = app.shortcut_texts();
  for (std::size_t i = 0; i < kHotkeySlots.size(); ++i) {
    const HotkeySlot& slot = kHotkeySlots[i];
    const std::string text = i < texts.size() ? texts[i] : std::string(slot.default_text);
    if (unicode_trim(text).empty()) continue;  // slot not set
    const auto combo = hotkey_parse(text);
    if (!combo) {
      log_line(registry, "[hotkeys] " + text + " cannot be used as a shortcut, skipping " + std::string(slot.key) + "\n");
      continue;
    }
    const Result<void> done = registry.manager->register_hotkey(*combo);
    if (!done) {
      log_line(registry, "[hotkeys] " + text + " is taken, skipping " + std::string(slot.key) + ": " + done.error() + "\n");
      continue;
    }
    registry.pairs.emplace_back(combo->id(), slot.action_code);
    registry.registered.push_back(*combo);
  }
}

void hotkeys_dispatch(AppStatePort& app, std::uint8_t action_code) {
  switch (action_code) {
    case 1: app.tracking_recenter(); break;
    case 2: app.tracking_rebase(); break;
    case 3: app.glance_toggle(); break;
    case 4: app.intervention_step(1); break;
    case 5: app.intervention_step(-1); break;
    case 6: app.intervention_reset(); break;
    default: app.start_pause_toggle(); break;
  }
}

void hotkeys_timer_tick(const WindowHandle& window, HotkeyTimerFlags& flags, HotkeyRegistry& registry) {
  const std::shared_ptr<AppStatePort> app = window.lock();
  if (!app) return;
  const bool capturing = app->shortcut_capture_slot() >= 0;
  const bool was_capturing = flags.capturing.exchange(capturing);
  const bool first_tick = !flags.started.exchange(true);

  if (first_tick) {
    Result<std::unique_ptr<HotkeyFacility>> created = registry.factory();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (created) {
      registry.manager = std::move(created.value());
      registry.pairs.clear();
      registry.registered.clear();
    } else {
      log_line(registry, "[hotkeys] system-wide shortcuts are unavailable: " + created.error() + "\n");
    }
  }

  {
    std::lock_guard<std::mutex> guard(registry.lock);
    if (registry.manager) {
      if (capturing) {
        if (!registry.registered.empty()) unregister_everything(registry);
      } else if ((was_capturing && !capturing) || first_tick || hotkeys_shortcuts_changed().exchange(false)) {
        hotkeys_register_all(registry, *app);
      }
    }
  }

  for (;;) {
    std::optional<HotkeyEvent> event;
    {
      std::lock_guard<std::mutex> guard(registry.lock);
      if (!registry.manager) break;
      event = registry.manager->next_event();
    }
    if (!event) break;
    if (!event->pressed || capturing) continue;
    std::optional<std::uint8_t> code;
    {
      std::lock_guard<std::mutex> guard(registry.lock);
      for (const auto& [id, action] : registry.pairs) {
        if (id == event->id) {
          code = action;
          break;
        }
      }
    }
    if (code) hotkeys_dispatch(*app, *code);
  }
}

}  // namespace talvor
