#pragma once
// The service's feedback endpoint: one item with a category, a message, the
// version and free diagnostics text. Crash reports travel this way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/connect_client.h"

namespace talvor {

// The compact JSON body of one feedback item, members in alphabetical order,
// absent optional values as null, "platform" the running system's name.
std::string feedback_body_json(std::string_view category, std::string_view message, std::string_view version,
                               std::optional<std::uint32_t> build_number,
                               const std::optional<std::string>& diagnostics);

// The "id" of an accepted item's reply; Other when the body is not an object
// holding the text member "id" (other members are ignored).
ApiResult<std::string> feedback_id_read(std::string_view body);

// POSTs one feedback item; the id of the accepted item or the error.
ApiResult<std::string> feedback_send(const ConnectClient& client, std::string_view category, std::string_view message,
                                     std::string_view version, std::optional<std::uint32_t> build_number,
                                     const std::optional<std::string>& diagnostics);

}  // namespace talvor
