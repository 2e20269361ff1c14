#pragma once
// Strict JSON reading for service replies: exactly one value followed only by
// white space, with members of the expected record allowed once.
#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/connect_client.h"

namespace talvor {

// Reads `text`; a failure is Other with the reader's description. When the
// value is an object, each member named in `unique` may occur only once.
ApiResult<nlohmann::json> connect_json_read(std::string_view text, std::initializer_list<std::string_view> unique = {});

// A JSON value's kind as a reader's description names it ("a string", "null").
std::string connect_json_kind(const nlohmann::json& value);

}  // namespace talvor
