// The reply to an accepted feedback item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/feedback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto id = talvor::feedback_id_read(body);
  if (!id.ok()) {
    if (!id.error().is<talvor::ApiError::Other>() || id.error().message().empty()) std::abort();
    return 0;
  }
  // An id that was read is read back the same from its own record.
  const auto again = talvor::feedback_id_read(nlohmann::json{{"id", *id}}.dump());
  if (!again.ok() || *again != *id) std::abort();
  return 0;
}
