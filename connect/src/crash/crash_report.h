#pragma once
// Crash reports: the text a fault leaves in the crash folder, its file name,
// the newest-20 rule and the hand-over to the uploader.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "crash/crash_files.h"

namespace talvor {

struct CrashReportConfig {
  std::string app;
  std::string version;
  std::filesystem::path dir;             // the crash folder
  std::optional<std::uint32_t> build;    // "-" in the report when absent
  std::chrono::milliseconds wait{4000};  // longest wait for the uploader
  // Called with each new report's path on a thread of its own; empty while
  // the user does not allow sending reports.
  std::function<void(const std::filesystem::path&)> uploader;
  CrashClock clock;  // empty: the system clock
};

// A configuration for `app`, `version` and `dir`, with no build, the 4 s
// wait and no uploader.
CrashReportConfig crash_reporter_new(std::string app, std::string version, std::filesystem::path dir);

// What a fault tells about itself.
struct CrashFault {
  std::optional<std::string> message;  // none when the payload was not text
  std::string file = "unknown";
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

inline constexpr std::size_t kCrashReportMaxBytes = 20480;
inline constexpr std::size_t kCrashReportsKept = 20;

// The report text, untrimmed. Every part is made valid UTF-8.
std::string crash_report_text(const CrashReportConfig& config, const CrashFault& fault, std::string_view thread,
                              std::string_view backtrace, std::int64_t seconds);

// `text` cut to its longest beginning of at most `max_bytes` bytes that ends
// on a character boundary.
std::string crash_report_cut(std::string text, std::size_t max_bytes = kCrashReportMaxBytes);

// "main" on the process's main thread, else "unnamed": the program names
// none of its threads.
std::string crash_thread_name();

// The calling thread's stack, one frame a line, with demangled names where
// the executable exports them.
std::string crash_backtrace_text();

// Calls `uploader` with `path` on a new thread and waits for it at most
// `wait`; a delivery still running then goes on by itself.
void crash_report_deliver(const std::function<void(const std::filesystem::path&)>& uploader,
                          const std::filesystem::path& path, std::chrono::milliseconds wait);

// The fault hook's body on the faulting thread: writes the report, keeps the
// newest 20 and hands the report to the uploader. Returns the report's path,
// or nothing when it could not be written. Never fails outward.
std::optional<std::filesystem::path> crash_report_on_panic(const CrashReportConfig& config, const CrashFault& fault);

}  // namespace talvor
