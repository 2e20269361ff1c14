// The service's error body, as any reply of 400 or above may carry it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/connect_client.h"
#include "client/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto status = static_cast<std::uint16_t>(400 + ((data[0] << 8 | data[1]) % 600));
  const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto e = talvor::connect_error_from_reply(status, body);
  if (e.status != status) std::abort();
  // Whatever the body holds, code and message are text.
  if (!talvor::utf8_valid(e.code) || !talvor::utf8_valid(e.message)) std::abort();
  // A body that is not UTF-8 is not JSON: both members fall back.
  if (!talvor::utf8_valid(body) && (e.code != "UNKNOWN" || e.message != "HTTP " + std::to_string(status)))
    std::abort();
  return 0;
}
