#pragma once
// The process's environment and monotonic clock, as the tracker and the
// capture thread read them when their options give no others.
#include <chrono>
#include <optional>
#include <string>

namespace talvor {

// An environment variable as text; unset or not valid UTF-8 is nothing.
std::optional<std::string> read_env_text(const char* name);

std::chrono::steady_clock::time_point steady_now();

}  // namespace talvor
