#pragma once
// X-Plane's web API: names to ids (cached per connection generation), dataref
// reads and command runs; commands go over UDP while that transport is in use.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "native/result.h"
#include "xplane/link.h"
#include "xplane/ws_client.h"

namespace talvor {

struct IdCache {
  std::mutex mu;
  uint64_t generation = 0;
  std::map<std::string, uint64_t> ids;
};

struct SimContext {
  XPlaneLink link;
  IdCache datarefs;
  IdCache commands;
  std::chrono::milliseconds request_timeout{1500};
};

using SimContextPtr = std::shared_ptr<SimContext>;

SimContextPtr sim_context_new(const XPlaneLink& link);

// "http://" + host + ":" + port + "/api/" + version.
std::string xplane_api_base_url(const XPlaneLink& link);

std::optional<uint64_t> xplane_lookup_id(SimContext& ctx, IdCache& cache, std::string_view kind, const std::string& name);
std::optional<nlohmann::json> xplane_read_dataref(SimContext& ctx, const std::string& name);
Result<void> xplane_run_command(SimContext& ctx, const std::string& name);

// Readers of the simulator's replies; each takes any bytes and never throws.

// The highest "vN" of the capabilities reply's api.versions, or none.
std::optional<std::string> capabilities_api_version(std::string_view body);
// The text between the quotes after "x-plane" ... "version"; empty when missing.
std::string capabilities_sim_version(std::string_view body);
// The first data element's id of an id lookup reply (non-negative integer).
std::optional<uint64_t> lookup_reply_id(std::string_view body);
// The reply's "data", or the whole reply when it has none; none for no JSON.
std::optional<nlohmann::json> value_reply_data(std::string_view body);
// The error text of a refused command activation.
std::string command_error_text(long status, std::string_view body);
// The aircraft name from a Base64 JSON string: lossy UTF-8, trailing NULs
// removed, trimmed. None for anything else.
std::optional<std::string> aircraft_name_from_value(const nlohmann::json& value);
// A WebSocket "result" message with "success" false; none for any other text.
// The message falls back to the error code when X-Plane gives none.
std::optional<WsRefusal> ws_result_refusal(std::string_view text);
// Standard padded Base64; none for a malformed text.
std::optional<std::string> base64_decode(std::string_view text);
// A JSON number as f64 (unsigned, signed or floating); none for other kinds.
std::optional<double> json_number(const nlohmann::json& value);

}  // namespace talvor
