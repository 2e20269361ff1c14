#include "output/pose_output.h"

#include <cmath>

#include "output/xcamera.h"
#include "xplane/http_client.h"
#include "xplane/web_api.h"

namespace talvor {

using nlohmann::json;

std::atomic<uint8_t>& output_mode_mirror() {
  static std::atomic<uint8_t> mirror{0};
  return mirror;
}

OutputContext::OutputContext(XPlaneLink l, std::shared_ptr<TrackirBlockPort> t, OutputOptions o)
    : link(std::move(l)), trackir(std::move(t)), options(std::move(o)) {
  next_connect_attempt = options.clock();
}

std::array<float, 6> pose_values(const ViewPose& p) { return {p.heading, p.pitch, p.roll, p.x, p.y, p.z}; }

bool pose_is_finite(const ViewPose& p) {
  for (float v : pose_values(p))
    if (!std::isfinite(v)) return false;
  return true;
}

template <size_t N>
std::optional<std::array<uint64_t, N>> output_lookup_ids(OutputContext& ctx,
                                                         std::optional<std::array<uint64_t, N>>& cache,
                                                         const std::array<const char*, N>& names, bool* asked) {
  uint64_t gen = ctx.link.generation->load();
  if (gen != ctx.generation_seen) {
    ctx.generation_seen = gen;
    ctx.pilots_head_ids.reset();
    ctx.xcamera_ids.reset();
    ctx.websocket.reset();
  }
  if (asked) *asked = false;
  if (cache) return cache;
  if (asked) *asked = true;
  ctx.relookup_after_refusal = false;
  std::string base = xplane_api_base_url(ctx.link);
  HttpClient client(ctx.options.http_timeout);
  std::array<uint64_t, N> ids{};
  for (size_t i = 0; i < N; ++i) {
    auto r = client.get_ok(base + "/datarefs?filter[name]=" + names[i] + "&fields=id,name");
    if (!r.ok()) return std::nullopt;
    auto id = lookup_reply_id(r->body);
    if (!id) return std::nullopt;
    ids[i] = *id;
  }
  cache = ids;
  return ids;
}

template std::optional<std::array<uint64_t, 6>> output_lookup_ids<6>(OutputContext&,
                                                                     std::optional<std::array<uint64_t, 6>>&,
                                                                     const std::array<const char*, 6>&, bool*);
template std::optional<std::array<uint64_t, 7>> output_lookup_ids<7>(OutputContext&,
                                                                     std::optional<std::array<uint64_t, 7>>&,
                                                                     const std::array<const char*, 7>&, bool*);

std::optional<std::array<uint64_t, 6>> pilots_head_dataref_ids(OutputContext& ctx) {
  return output_lookup_ids(ctx, ctx.pilots_head_ids, kPilotsHeadDatarefs);
}

json ws_dataref_entry_build(const std::vector<uint64_t>& ids, const std::vector<float>& values) {
  json entries = json::array();
  size_t n = std::min(ids.size(), values.size());
  for (size_t i = 0; i < n; ++i) {
    json value = std::isfinite(values[i]) ? json(static_cast<double>(values[i])) : json(nullptr);
    entries.push_back(json{{"id", ids[i]}, {"value", value}});
  }
  return entries;
}

std::optional<std::string> ws_dataref_message(const std::vector<uint64_t>& ids, const std::vector<float>& values,
                                              uint64_t req_id) {
  size_t n = std::min(ids.size(), values.size());
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) return std::nullopt;
  // nlohmann's object keeps keys in byte order and writes doubles in their
  // shortest round-trip form with ".0" on whole numbers.
  json msg{{"params", {{"datarefs", ws_dataref_entry_build(ids, values)}}},
           {"req_id", req_id},
           {"type", "dataref_set_values"}};
  return msg.dump();
}

std::string ws_refusal_text(const WsRefusal& refusal) {
  return "The sim refused the values sent over its WebSocket (" + refusal.message + ")";
}

void send_dataref_values_ws(OutputContext& ctx, const std::vector<uint64_t>& ids, const std::vector<float>& values) {
  if (ctx.websocket && ctx.websocket->failed()) ctx.websocket.reset();
  // The connection's first refusal (its status line is already written):
  // perhaps the ids went stale, so both caches are looked up again.
  if (ctx.websocket && ctx.websocket->take_refusal()) {
    ctx.pilots_head_ids.reset();
    ctx.xcamera_ids.reset();
    ctx.relookup_after_refusal = true;
  }
  if (!ctx.websocket) {
    auto now = ctx.options.clock();
    if (now < ctx.next_connect_attempt) return;
    ctx.next_connect_attempt = now + ctx.options.ws_retry;
    if (!pilots_head_dataref_ids(ctx)) return;
    Endpoint e = xplane_endpoint_snapshot(ctx.link);
    std::string version = ctx.link.api_version->get();
    WsClientOptions ws_options = ctx.options.ws;
    // Written from the client's thread as soon as the reply arrives, so a
    // refusal of the last message sent is not lost.
    ws_options.on_first_refusal = [status = ctx.link.output_status](const WsRefusal& r) {
      status_text_set(*status, ws_refusal_text(r));
    };
    auto ws = WsClient::connect(e.host, e.port, "/api/" + version, ws_options);
    if (!ws.ok()) {
      status_text_set(*ctx.link.output_status,
                      "Could not open the sim's WebSocket (" + ws.error() + "); nothing can be sent");
      return;
    }
    ctx.websocket = std::move(*ws);
  }
  auto text = ws_dataref_message(ids, values, ctx.request_counter + 1);
  if (!text) return;  // a value the simulator cannot take
  ++ctx.request_counter;
  if (!ctx.websocket->send_text(std::move(*text))) ctx.websocket.reset();
}

void send_pilots_head(OutputContext& ctx, const ViewPose& pose) {
  if (!pose_is_finite(pose)) return;
  auto v = pose_values(pose);
  if (ctx.link.udp_active->load()) {
    if (auto udp = xplane_udp_link(ctx.link)) {
      for (size_t i = 0; i < 6; ++i) send_dref(*udp, kPilotsHeadDatarefs[i], v[i]);
      return;
    }
  }
  auto ids = pilots_head_dataref_ids(ctx);
  if (!ids) return;
  send_dataref_values_ws(ctx, std::vector<uint64_t>(ids->begin(), ids->end()), std::vector<float>(v.begin(), v.end()));
}

std::optional<ViewPose> read_pilots_head(OutputContext& ctx) {
  std::array<float, 6> v{};
  if (ctx.link.udp_active->load()) {
    if (auto udp = xplane_udp_link(ctx.link)) {
      auto r = udp_read_datarefs(*udp, std::vector<std::string>(kPilotsHeadDatarefs.begin(), kPilotsHeadDatarefs.end()),
                                 ctx.options.pilots_head_udp_timeout, 10);
      for (size_t i = 0; i < 6; ++i) {
        if (!r[i].found) return std::nullopt;
        v[i] = r[i].value;
      }
      return ViewPose{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
  }
  auto ids = pilots_head_dataref_ids(ctx);
  if (!ids) return std::nullopt;
  std::string base = xplane_api_base_url(ctx.link);
  HttpClient client(ctx.options.http_timeout);
  for (size_t i = 0; i < 6; ++i) {
    auto r = client.get_ok(base + "/datarefs/" + std::to_string((*ids)[i]) + "/value");
    if (!r.ok()) return std::nullopt;
    // The value must sit in the reply's "data"; a bare number is no answer here.
    auto reply = json::parse(r->body, nullptr, false);
    if (!reply.is_object() || !reply.contains("data")) return std::nullopt;
    auto n = json_number(reply["data"]);
    if (!n) return std::nullopt;
    v[i] = static_cast<float>(*n);
  }
  return ViewPose{v[0], v[1], v[2], v[3], v[4], v[5]};
}

void output_send_pose(OutputContext& ctx, const ViewPose& pose) {
  // A pose holding NaN or infinity would break the simulator's view.
  if (!pose_is_finite(pose)) return;
  if (output_mode_mirror().load() == 1) {
    if (ctx.trackir) ctx.trackir->send_pose(pose);
    return;
  }
  if (ctx.link.xcamera_detected->load()) {
    if (!ctx.xcamera_active) {
      xcamera_set_head_tracking(ctx, true);
      ctx.xcamera_active = true;
    }
    auto v = pose_values(pose);
    if (ctx.link.udp_active->load()) {
      if (auto udp = xplane_udp_link(ctx.link)) {
        for (size_t i = 0; i < 6; ++i) send_dref(*udp, kXcameraDatarefs[i + 1], v[i]);
        return;
      }
    }
    auto ids = xcamera_dataref_ids(ctx);
    if (!ids) return;
    send_dataref_values_ws(ctx, std::vector<uint64_t>(ids->begin() + 1, ids->end()),
                           std::vector<float>(v.begin(), v.end()));
    return;
  }
  if (ctx.xcamera_active) {
    xcamera_set_head_tracking(ctx, false);
    ctx.xcamera_active = false;
  }
  send_pilots_head(ctx, pose);
}

}  // namespace talvor
