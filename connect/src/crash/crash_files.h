#pragma once
// What crash reports and activity markers share: the clock, the listing of
// the crash folder and the writing of one report file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

// Seconds since the Unix epoch; tests put a clock of their own in its place.
using CrashClock = std::function<std::int64_t()>;

// The system clock in whole seconds, 0 when it is before 1970.
std::int64_t crash_clock_now();

// The reports' "os: " line with its line end: the running system and machine,
// e.g. "os: linux x86_64\n".
std::string crash_os_line();

// The ".log" entries of `dir` (extension compared exactly), oldest first by
// modification time, then by path; entries whose time cannot be read come
// first. An unreadable folder gives an empty list.
std::vector<std::filesystem::path> crash_logs_list_sorted(const std::filesystem::path& dir);

// Deletes the oldest ".log" entries until at most `keep` remain. A deletion
// that fails still counts as one removed.
void crash_logs_keep_newest(const std::filesystem::path& dir, std::size_t keep = 20);

// The first free name of `dir` among stem + ".log", stem + "-1.log",
// stem + "-2.log", ...; `stem_at` gives the stem and is asked again before
// every try.
std::filesystem::path crash_log_free_name(const std::filesystem::path& dir,
                                          const std::function<std::string()>& stem_at);

// Creates (or empties) `path` and writes `text`; with `sync` also flushes it
// to the disk. False when any step fails (a partly written file stays).
bool crash_file_write(const std::filesystem::path& path, std::string_view text, bool sync);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> crash_file_read(const std::filesystem::path& path);

}  // namespace talvor
