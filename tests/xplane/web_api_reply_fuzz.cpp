// Fuzzes the readers of the web API's replies.
#include <string_view>

#include "xplane/web_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  (void)talvor::capabilities_api_version(body);
  (void)talvor::capabilities_sim_version(body);
  (void)talvor::lookup_reply_id(body);
  if (auto v = talvor::value_reply_data(body)) {
    (void)talvor::json_number(*v);
    (void)talvor::aircraft_name_from_value(*v);
  }
  (void)talvor::command_error_text(400, body);
  (void)talvor::base64_decode(body);
  (void)talvor::ws_result_refusal(body);
  return 0;
}
