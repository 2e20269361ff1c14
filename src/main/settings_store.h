#pragma once
// The shell's shared record beside the window's properties: the settings
// saver's only sending end, the controller state, and the saved lists that
// are no properties. Each list has its own lock; only the commit holds more
// than one (custom_presets, sensitivities, hotkeys, then the controller's
// mappings lock).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mapping/controller.h"
#include "settings/saved.h"
#include "settings/settings_saver.h"

namespace talvor {

// A file as its directory entry describes it, to tell whether it changed.
struct SettingsFileStamp {
  std::filesystem::path path;
  std::int64_t mtime_sec = 0;
  std::int64_t mtime_nsec = 0;
  std::int64_t size = 0;
  bool operator==(const SettingsFileStamp&) const = default;
};

struct SettingsStore {
  // Used on the UI thread only. The channel closes with this sender, so
  // nobody else may keep a copy.
  SettingsSender saver;
  std::shared_ptr<ControllerState> controller;

  std::mutex custom_presets_lock;
  std::vector<CustomPreset> custom_presets;
  std::mutex reference_tuning_lock;
  Tuning reference_tuning;
  std::mutex sensitivities_lock;
  std::vector<AircraftSensitivity> sensitivities;
  std::mutex current_aircraft_lock;
  std::string current_aircraft;
  std::mutex hotkeys_lock;
  std::vector<HotkeyBinding> hotkeys;  // one per shortcut slot, in slot order
  // send_crash_reports as settings.json last held it, for a commit that
  // finds the file unreadable or unchanged since `send_crash_reports_read`,
  // the file as it was at the last good read. UI thread only.
  bool send_crash_reports = true;
  std::optional<SettingsFileStamp> send_crash_reports_read;

  // Queues a snapshot for the saver; dropped without a word once it has ended.
  void save(Saved snapshot) const { (void)saver.send(std::move(snapshot)); }
  // Drops the sender, which closes the channel: the saver writes what is
  // pending and ends. Later saves go nowhere.
  void close_saver() { saver = SettingsSender(); }

  // A copy of the shortcut texts in slot order.
  std::vector<std::string> hotkey_texts();
};

}  // namespace talvor
