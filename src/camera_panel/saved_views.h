#pragma once
// The per-aircraft files of saved seat views, in the folder "cameras" of the
// configuration folder.
#include <filesystem>
#include <string_view>
#include <vector>

#include "native/result.h"
#include "settings/saved_cameras.h"

namespace talvor {

// Letters and digits (Unicode), spaces, "-" and "_" stay, every other
// character becomes "_"; spaces at both ends go; "unknown" for nothing left.
// A name too long for a file name is cut to 246 bytes at a character boundary.
std::filesystem::path saved_views_path(const std::filesystem::path& cameras_dir, std::string_view aircraft);

// A missing, unreadable or malformed file gives no views.
std::vector<SavedCamera> saved_views_load(const std::filesystem::path& cameras_dir, std::string_view aircraft);

// Writes through a temporary file beside the target renamed over it,
// so a crash mid-write never leaves half a file. A target that does not load
// is kept as "<name>.json.bad" first. Callers ignore the result.
Result<void> saved_views_save(const std::filesystem::path& cameras_dir, std::string_view aircraft,
                              const std::vector<SavedCamera>& views);

}  // namespace talvor
