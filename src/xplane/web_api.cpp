#include "xplane/web_api.h"

#include <cstring>

#include "udp/udp_packets.h"
#include "xplane/http_client.h"

namespace talvor {

using nlohmann::json;

SimContextPtr sim_context_new(const XPlaneLink& link) {
  auto ctx = std::make_shared<SimContext>();
  ctx->link = link;
  return ctx;
}

std::string xplane_api_base_url(const XPlaneLink& link) {
  Endpoint e = xplane_endpoint_snapshot(link);
  std::string version = link.api_version->get();
  return "http://" + e.host + ":" + e.port + "/api/" + version;
}

std::optional<uint64_t> xplane_lookup_id(SimContext& ctx, IdCache& cache, std::string_view kind,
                                         const std::string& name) {
  uint64_t gen = ctx.link.generation->load();
  {
    std::lock_guard lock(cache.mu);
    if (cache.generation == gen) {
      auto it = cache.ids.find(name);
      if (it != cache.ids.end()) return it->second;
    } else {
      cache.ids.clear();
      cache.generation = gen;
    }
  }
  HttpClient client(ctx.request_timeout);
  auto reply = client.get(xplane_api_base_url(ctx.link) + "/" + std::string(kind) + "?filter[name]=" + name +
                          "&fields=id,name");
  if (!reply.ok() || !reply->ok()) return std::nullopt;
  auto id = lookup_reply_id(reply->body);
  if (!id) return std::nullopt;
  std::lock_guard lock(cache.mu);
  cache.ids[name] = *id;
  return id;
}

std::optional<json> xplane_read_dataref(SimContext& ctx, const std::string& name) {
  auto id = xplane_lookup_id(ctx, ctx.datarefs, "datarefs", name);
  if (!id) return std::nullopt;
  HttpClient client(ctx.request_timeout);
  auto reply = client.get_ok(xplane_api_base_url(ctx.link) + "/datarefs/" + std::to_string(*id) + "/value");
  if (!reply.ok()) return std::nullopt;
  return value_reply_data(reply->body);
}

Result<void> xplane_run_command(SimContext& ctx, const std::string& name) {
  if (ctx.link.udp_active->load()) {
    if (auto udp = xplane_udp_link(ctx.link)) return send_cmnd(*udp, name);
  }
  auto id = xplane_lookup_id(ctx, ctx.commands, "commands", name);
  if (!id) return make_error("command " + name + " not found in the sim");
  HttpClient client(ctx.request_timeout);
  auto reply = client.post(xplane_api_base_url(ctx.link) + "/command/" + std::to_string(*id) + "/activate",
                           R"({"duration":0})");
  if (!reply.ok()) return make_error(reply.error());
  if (reply->ok()) return {};
  return make_error(command_error_text(reply->status, reply->body));
}

namespace {

// "v" + optional "+" + u32 decimal.
std::optional<uint32_t> version_number(const std::string& s) {
  if (s.size() < 2 || s[0] != 'v') return std::nullopt;
  size_t i = 1;
  if (s[i] == '+') ++i;
  if (i == s.size()) return std::nullopt;
  uint64_t n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    n = n * 10 + uint64_t(s[i] - '0');
    if (n > 0xffffffffull) return std::nullopt;
  }
  return static_cast<uint32_t>(n);
}

json parse_or_discard(std::string_view body) { return json::parse(body.begin(), body.end(), nullptr, false); }

}  // namespace

std::optional<std::string> capabilities_api_version(std::string_view body) {
  json j = parse_or_discard(body);
  if (!j.is_object()) return std::nullopt;
  auto api = j.find("api");
  if (api == j.end() || !api->is_object()) return std::nullopt;
  auto versions = api->find("versions");
  if (versions == api->end() || !versions->is_array()) return std::nullopt;
  std::optional<uint32_t> best;
  for (const auto& v : *versions) {
    if (!v.is_string()) continue;
    auto n = version_number(v.get<std::string>());
    if (n && (!best || *n > *best)) best = n;
  }
  if (!best) return std::nullopt;
  return "v" + std::to_string(*best);
}

std::string capabilities_sim_version(std::string_view body) {
  auto at = body.find("\"x-plane\"");
  if (at == std::string_view::npos) return {};
  at = body.find("\"version\"", at + 9);
  if (at == std::string_view::npos) return {};
  auto open = body.find('"', at + 9);
  if (open == std::string_view::npos) return {};
  auto close = body.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(body.substr(open + 1, close - open - 1));
}

std::optional<uint64_t> lookup_reply_id(std::string_view body) {
  json j = parse_or_discard(body);
  if (!j.is_object()) return std::nullopt;
  auto data = j.find("data");
  if (data == j.end() || !data->is_array() || data->empty()) return std::nullopt;
  const json& first = (*data)[0];
  if (!first.is_object()) return std::nullopt;
  auto id = first.find("id");
  if (id == first.end()) return std::nullopt;
  if (id->is_number_unsigned()) return id->get<uint64_t>();
  if (id->is_number_integer() && id->get<int64_t>() >= 0) return static_cast<uint64_t>(id->get<int64_t>());
  return std::nullopt;
}

std::optional<json> value_reply_data(std::string_view body) {
  json j = parse_or_discard(body);
  if (j.is_discarded()) return std::nullopt;
  if (j.is_object()) {
    auto data = j.find("data");
    // Moved, not copied: a copy recurses once per level of nesting, and a
    // reply nested deeply enough would overflow the stack.
    if (data != j.end()) return std::move(*data);
  }
  return j;
}

std::string command_error_text(long status, std::string_view body) {
  json j = parse_or_discard(body);
  if (j.is_object()) {
    auto m = j.find("error_message");
    if (m != j.end() && m->is_string()) return m->get<std::string>() + " (" + std::to_string(status) + ")";
  }
  return "HTTP " + std::to_string(status);
}

std::optional<WsRefusal> ws_result_refusal(std::string_view text) {
  if (text.find("false") == std::string_view::npos) return std::nullopt;  // most replies: no parse
  json j = parse_or_discard(text);
  if (!j.is_object()) return std::nullopt;
  auto type = j.find("type");
  auto success = j.find("success");
  if (type == j.end() || *type != "result" || success == j.end() || *success != false) return std::nullopt;
  WsRefusal r;
  auto code = j.find("error_code");
  if (code != j.end() && code->is_string()) r.code = code->get<std::string>();
  auto message = j.find("error_message");
  if (message != j.end() && message->is_string()) r.message = message->get<std::string>();
  if (r.message.empty()) r.message = r.code.empty() ? "no reason given" : r.code;
  return r;
}

std::optional<std::string> base64_decode(std::string_view text) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t pad = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '=') {
      // Padding only in the last two places of the last group.
      if (i + 2 < text.size()) return std::nullopt;
      ++pad;
      continue;
    }
    if (pad) return std::nullopt;
    const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
    if (!p) return std::nullopt;
    acc = (acc << 6) | uint32_t(p - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  // Leftover bits of a padded group must be zero (canonical form).
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

std::optional<std::string> aircraft_name_from_value(const json& value) {
  if (!value.is_string()) return std::nullopt;
  auto bytes = base64_decode(value.get<std::string>());
  if (!bytes) return std::nullopt;
  std::string text = utf8_lossy(*bytes);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return trim_white_space(text);
}

std::optional<double> json_number(const json& v) {
  if (v.is_number()) return v.get<double>();
  return std::nullopt;
}

}  // namespace talvor
