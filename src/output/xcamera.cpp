#include "output/xcamera.h"

#include <charconv>
#include <cmath>
#include <thread>

#include "xplane/http_client.h"
#include "xplane/web_api.h"

namespace talvor {

namespace {

XcameraCheckOptions check_options(const OutputContext& ctx) {
  return XcameraCheckOptions{ctx.options.verify_wait, ctx.options.verify_udp_timeout, ctx.options.http_timeout};
}

void spawn(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    // Only a report is lost; the switch itself was sent.
  }
}

}  // namespace

std::string f32_short_text(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string xcamera_check_text(std::optional<float> r, float v, bool on, bool webapi) {
  if (!r) return "V-Ereduv: could not read headtracking_present back";
  if (!(std::fabs(*r - v) < 0.5f))
    return "V-Ereduv set headtracking_present to " + f32_short_text(v) + " but it reads " + f32_short_text(*r) +
           ": V-Ereduv turned it back. Turn on Enable TrackIR for the camera you fly with";
  if (on)
    return webapi ? "V-Ereduv: head tracking is on (headtracking_present = 1)"
                  : "V-Ereduv: head tracking is on (headtracking_present = 1, over UDP)";
  return "V-Ereduv: head tracking switched off";
}

std::optional<std::array<uint64_t, 7>> xcamera_dataref_ids(OutputContext& ctx) {
  bool asked = false;
  bool after_refusal = ctx.relookup_after_refusal;
  auto ids = output_lookup_ids(ctx, ctx.xcamera_ids, kXcameraDatarefs, &asked);
  if (asked && !(ids && after_refusal))
    status_text_set(*ctx.link.output_status,
                    ids ? "V-Ereduv: head tracking datarefs found, sending offsets"
                        : "V-Ereduv: the sim does not list V-Ereduv's head tracking datarefs, so nothing can be "
                          "sent. Is V-Ereduv's integration loaded?");
  return ids;
}

void xcamera_set_head_tracking(OutputContext& ctx, bool on) {
  float v = on ? 1.0f : 0.0f;
  if (ctx.link.udp_active->load()) {
    if (auto udp = xplane_udp_link(ctx.link)) {
      if (on)
        for (size_t i = 1; i < 7; ++i) send_dref(*udp, kXcameraDatarefs[i], 0.0f);
      send_dref(*udp, kXcameraDatarefs[0], v);
      auto o = check_options(ctx);
      spawn([udp, link = ctx.link, v, on, o] { xcamera_verify_udp_thread(udp, link, v, on, o); });
      return;
    }
  }
  auto ids = xcamera_dataref_ids(ctx);
  if (!ids) return;
  if (on) send_dataref_values_ws(ctx, std::vector<uint64_t>(ids->begin() + 1, ids->end()), std::vector<float>(6, 0.0f));
  send_dataref_values_ws(ctx, {(*ids)[0]}, {v});
  auto o = check_options(ctx);
  spawn([base = xplane_api_base_url(ctx.link), link = ctx.link, id = (*ids)[0], v, on, o] {
    xcamera_set_present_webapi_thread(base, link, id, v, on, o);
  });
}

void xcamera_verify_udp_thread(UdpLinkPtr udp, XPlaneLink link, float v, bool on, XcameraCheckOptions o) {
  std::this_thread::sleep_for(o.wait);
  auto r = udp_read_datarefs(*udp, {kXcameraDatarefs[0]}, o.udp_timeout, 10)[0];
  std::optional<float> read_back;
  if (r.found) read_back = r.value;
  status_text_set(*link.output_status, xcamera_check_text(read_back, v, on, false));
}

void xcamera_set_present_webapi_thread(std::string base, XPlaneLink link, uint64_t id, float v, bool on,
                                       XcameraCheckOptions o) {
  HttpClient client(o.http_timeout);
  std::string url = base + "/datarefs/" + std::to_string(id) + "/value";
  nlohmann::json body{{"data", static_cast<double>(v)}};
  auto patched = client.patch(url, body.dump());
  std::string text;
  if (!patched.ok() || !patched->ok()) {
    std::string why = patched.ok() ? "HTTP status " + std::to_string(patched->status) : patched.error();
    text = "V-Ereduv: could not set headtracking_present (" + why + ")";
  } else {
    std::this_thread::sleep_for(o.wait);
    auto got = client.get_ok(url);
    std::optional<float> read_back;
    if (got.ok()) {
      auto j = nlohmann::json::parse(got->body, nullptr, false);
      if (j.is_object() && j.contains("data")) {
        if (auto n = json_number(j["data"])) read_back = static_cast<float>(*n);
      }
    }
    text = read_back ? xcamera_check_text(read_back, v, on, true) : "V-Ereduv: could not read headtracking_present back";
  }
  status_text_set(*link.output_status, text);
}

}  // namespace talvor
