#include "client/feedback.h"

#include <nlohmann/json.hpp>

#include "client/json_read.h"
#include "native/platform_info.h"

namespace talvor {

std::string feedback_body_json(std::string_view category, std::string_view message, std::string_view version,
                               std::optional<std::uint32_t> build_number,
                               const std::optional<std::string>& diagnostics) {
  nlohmann::ordered_json body;
  body["build_number"] = build_number ? nlohmann::ordered_json(*build_number) : nlohmann::ordered_json(nullptr);
  body["category"] = std::string(category);
  body["diagnostics"] = diagnostics ? nlohmann::ordered_json(*diagnostics) : nlohmann::ordered_json(nullptr);
  body["message"] = std::string(message);
  body["platform"] = platform_info().os;
  body["version"] = std::string(version);
  // Text that is not UTF-8 cannot be sent as JSON text: it goes as U+FFFD.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ApiResult<std::string> feedback_id_read(std::string_view body) {
  auto parsed = connect_json_read(body, {"id"});
  if (!parsed) return parsed.error();
  if (!parsed->is_object()) return ApiError::other("invalid type: " + connect_json_kind(*parsed) + ", expected struct Id");
  auto it = parsed->find("id");
  if (it == parsed->end()) return ApiError::other("missing field `id`");
  if (!it->is_string()) return ApiError::other("invalid type: " + connect_json_kind(*it) + ", expected a string");
  return it->get<std::string>();
}

ApiResult<std::string> feedback_send(const ConnectClient& client, std::string_view category, std::string_view message,
                                     std::string_view version, std::optional<std::uint32_t> build_number,
                                     const std::optional<std::string>& diagnostics) {
  ConnectRequest request;
  request.method = ConnectRequest::Method::Post;
  request.path = "/feedback";
  request.json_body = feedback_body_json(category, message, version, build_number, diagnostics);
  return client.call(request, feedback_id_read);
}

}  // namespace talvor
