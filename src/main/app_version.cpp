#include "main/app_version.h"

#include <cstdint>
#include <optional>

#include "client/http_lines.h"
#include "main/build_info.h"

namespace talvor {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<std::uint64_t> parse_build_number(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return decimal_u64(text);
}

}  // namespace

std::string app_version_text(std::string_view build_text) {
  std::string text = kAppVersion;
  if (auto n = parse_build_number(build_text)) text += " (build " + std::to_string(*n) + ")";
  return text;
}

std::string app_version_text() { return app_version_text(kBuildNumberText); }

}  // namespace talvor
