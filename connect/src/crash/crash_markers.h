#pragma once
// Activity markers: a small file in the crash folder that names a risky step
// while it runs, so that a process dying inside native code is noticed at the
// next start. Markers are "in-progress-<pid>-<counter>.txt".
#include <filesystem>
#include <optional>
#include <string_view>

namespace talvor {

// The folder markers go to (configuration folder + "crashes"), set once at
// start-up. Until it is set no marker is written and every step runs as usual.
void crash_markers_set_folder(std::filesystem::path folder);

// Ends its marker when released or destroyed; holds nothing when the marker
// could not be written.
class CrashMarker {
 public:
  CrashMarker() = default;
  explicit CrashMarker(std::filesystem::path path) : path_(std::move(path)) {}
  CrashMarker(CrashMarker&& other) noexcept : path_(std::move(other.path_)) { other.path_.reset(); }
  CrashMarker& operator=(CrashMarker&& other) noexcept;
  CrashMarker(const CrashMarker&) = delete;
  CrashMarker& operator=(const CrashMarker&) = delete;
  ~CrashMarker() { release(); }

  // Deletes the marker file (a failure is ignored); later calls do nothing.
  void release() noexcept;
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  std::optional<std::filesystem::path> path_;
};

// Writes `step` into a new marker file and returns its guard. Never fails
// outward: an unwritable folder or file gives a guard that holds nothing.
[[nodiscard]] CrashMarker crash_marker_begin(std::string_view step);

}  // namespace talvor
