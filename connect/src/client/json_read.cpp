#include "client/json_read.h"

#include <algorithm>
#include <set>
#include <string>

namespace talvor {

ApiResult<nlohmann::json> connect_json_read(std::string_view text, std::initializer_list<std::string_view> unique) {
  // nlohmann keeps the last of two equal members; the record's own members
  // must not be given twice, so they are counted as the parser meets them.
  std::set<std::string> seen;
  std::string duplicate;
  auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && duplicate.empty()) {
      const auto& name = parsed.get_ref<const std::string&>();
      if (std::find(unique.begin(), unique.end(), name) != unique.end() && !seen.insert(name).second)
        duplicate = name;
    }
    return true;
  };
  // nlohmann stops at a NUL byte as at the end of the input; JSON text never
  // holds one, so anything from there on would slip past the trailing check.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return ApiError::other("invalid character NUL at byte " + std::to_string(nul + 1));
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text.begin(), text.end(), watch);
  } catch (const nlohmann::json::exception& e) {
    return ApiError::other(e.what());
  }
  if (!duplicate.empty() && value.is_object()) return ApiError::other("duplicate field `" + duplicate + "`");
  return value;
}

std::string connect_json_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a floating point number";
    default: return "a value";
  }
}

}  // namespace talvor
