#pragma once
// The process-wide fault hook. Faults are uncaught exceptions (through
// std::terminate, on the thread that threw, before the stack unwinds) and the
// program's own fatal errors (fatal_error). Each writes a crash report, then
// the fault takes its ordinary course: the runtime's message and abort().
// Signals inside native code are left to the activity markers.
#include <cstdint>
#include <functional>
#include <string_view>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

#include "crash/crash_report.h"

namespace talvor {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// The same, for compilers whose standard library lacks it (clang 14 with
// libstdc++ 12, the fuzz build).
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), std::uint_least32_t line = __builtin_LINE(),
                                          std::uint_least32_t column = __builtin_COLUMN()) {
    return SourceLocation{file, line, column};
  }
  constexpr const char* file_name() const { return file_; }
  constexpr std::uint_least32_t line() const { return line_; }
  constexpr std::uint_least32_t column() const { return column_; }

  const char* file_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};
#endif

// Installs the hook with `config`, keeping the terminate handler that was
// there before (the runtime's, which prints the exception). A later call only
// replaces the configuration.
void crash_hook_install(CrashReportConfig config);

// Ends the program over an unrecoverable fault: the installed hook writes a
// report naming `message` and the caller's source line, the message goes to
// the standard error stream, and the process aborts.
[[noreturn]] void fatal_error(std::string_view message,
                              SourceLocation where = SourceLocation::current());

// Starts `body` on an unnamed detached thread. A thread that cannot be
// created is fatal: "failed to spawn thread", reported at the caller's line.
void connect_spawn_detached(std::function<void()> body, SourceLocation where = SourceLocation::current());

}  // namespace talvor
