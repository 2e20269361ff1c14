#pragma once
// Where the configuration lives, and reading settings.json from it.
#include <filesystem>

#include "native/known_folders.h"
#include "native/result.h"
#include "settings/saved.h"

namespace talvor {

// TLVR_CONFIG_DIR when set (unchanged, even when relative), else the roaming
// application-data folder + "talvor", else the relative folder "talvor".
// Evaluated afresh on every call; never fails.
std::filesystem::path config_dir();
std::filesystem::path config_dir(const KnownFolders& folders);

// config_dir() / "settings.json".
std::filesystem::path settings_file();

// The settings held in one file, or why they cannot be read (missing,
// unreadable, not UTF-8, not a settings text).
Result<Saved> read_settings_file(const std::filesystem::path& file);

// The settings in settings.json, or the defaults when there are none that can
// be read. Silent, never fails, never touches the file.
Saved load_settings();

}  // namespace talvor
