#pragma once
#include <string>
#include <string_view>

namespace talvor {

// "1.0.0 (build N)" when the build text, trimmed of white space, is an
// unsigned decimal number (one leading "+" allowed); "1.0.0" otherwise.
std::string app_version_text(std::string_view build_text);

// The running build's version text.
std::string app_version_text();

}  // namespace talvor
