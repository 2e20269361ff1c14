#pragma once
// Activity markers: a small file in the crash folder that names a risky step
// while it runs, so that a process dying inside native code is noticed at the
// next start. Markers are "in-progress-<pid>-<counter>.txt".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace talvor {

// The folder markers go to (configuration folder + "crashes"), set once at
// start-up. Until it is set no marker is written and every step runs as usual.
void crash_markers_set_folder(std::filesystem::path folder);

// The crash folder set above, or nothing before it is set. Reports, markers
// and the sending of pending reports all use this one folder.
std::optional<std::filesystem::path> crash_markers_folder();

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

// The report a marker left by a dead process becomes: fixed app and version
// lines, the conversion time and the step, trimmed.
std::string crash_native_report_text(std::string_view step, std::int64_t seconds);

// At start, before the fault hook: every marker in the crash folder, of any
// process, becomes "crash-<seconds>-native[-n].log" and is deleted (also when
// its report could not be written). Never fails outward. `clock` gives
// seconds since the epoch; empty: the system clock.
void crash_markers_collect(const std::function<std::int64_t()>& clock = {});

}  // namespace talvor
