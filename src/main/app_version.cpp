#include "main/app_version.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "main/build_info.h"

namespace talvor {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<std::uint64_t> parse_build_number(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

}  // namespace

std::string app_version_text(std::string_view build_text) {
  std::string text = kAppVersion;
  if (auto n = parse_build_number(build_text)) text += " (build " + std::to_string(*n) + ")";
  return text;
}

std::string app_version_text() { return app_version_text(kBuildNumberText); }

}  // namespace talvor
